// The form's context menu: "Save settings…", "Reset to the original settings",
// "Restore the original game…" and, while the backup is no copy of the game,
// "Back up this game…", and the level boxes' own menu left to them. The
// form's places are fixed, so what the window offers beyond its controls
// lives here.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "app/back_up_game.h"
#include "app/game_files.h"
#include "app/save_settings.h"
#include "core/game_names.h"
#include "ui/busy_cursor_wait.h"
#include "ui/editor.h"
#include "ui/menu_keys.h"
#include "ui/message_box_reporter.h"
#include "ui/settings_file_dialog.h"
#include "ui/window_text.h"

namespace orvandel {
namespace {

const QString kRestoreQuestion =
    QString(
        "%1 gets back the original bytes kept in %2, and the changes made to it are lost.\n\n"
        "Restore the original game?")
        .arg(kGameExe, kGameBackup);

}  // namespace

void Editor::BuildMenu() {
  // Each item's mnemonic is its own, "Choose game folder…"'s included.
  saveAction_ = addAction("&Save settings…");
  saveAction_->setObjectName("SaveSettings");
  saveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  resetAction_ = addAction("Reset to the &original settings");
  resetAction_->setObjectName("ResetToOriginalSettings");
  restoreAction_ = addAction("&Restore the original game…");
  restoreAction_->setObjectName("RestoreOriginalGame");
  // All wait for a game that is open.
  for (QAction* action : {saveAction_, resetAction_, restoreAction_}) action->setEnabled(false);
  // Queued: a dialog opens once the menu or the key press is done with.
  connect(saveAction_, &QAction::triggered, this, &Editor::SaveSettingsClicked,
          Qt::QueuedConnection);
  connect(resetAction_, &QAction::triggered, this, &Editor::ResetToOriginalClicked,
          Qt::QueuedConnection);
  connect(restoreAction_, &QAction::triggered, this, &Editor::RestoreOriginalGameClicked,
          Qt::QueuedConnection);
  // The form's, but among its actions only while offered: the menu shows them all.
  backUpAction_ = addAction("&Back up this game…");
  backUpAction_->setObjectName("BackUpThisGame");
  removeAction(backUpAction_);
  connect(backUpAction_, &QAction::triggered, this, &Editor::BackUpGameClicked,
          Qt::QueuedConnection);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // A right-click on a label, a group box or the free space reaches the form
  // by itself; the menu keys are asked of the control with the focus. The
  // level boxes keep their own edit menu.
  for (const Row& row : rows_) row.fieldBox->installEventFilter(this);
  for (QPushButton* button : {Button3, Button5, Button4}) button->installEventFilter(this);
  setAcceptDrops(true);
}

bool Editor::event(QEvent* event) {
  if (event->type() != QEvent::ContextMenu) return QWidget::event(event);
  // One menu at a time: a system that also turns the menu key into a request
  // of its own finds this one open or about to open.
  if (menuOpen_ || (menuRequested_ && static_cast<QContextMenuEvent*>(event)->reason() ==
                                          QContextMenuEvent::Keyboard)) {
    return true;
  }
  menuOpen_ = true;
  // What the backup is may have changed since the last look.
  if (gameOpen_) ExamineOriginalGame();
  const bool handled = QWidget::event(event);
  menuOpen_ = false;
  return handled;
}

bool Editor::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (!IsMenuKey(*static_cast<QKeyEvent*>(event))) break;
      RequestMenuBelow(static_cast<QWidget*>(watched));
      return true;
    case QEvent::ContextMenu:
      if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard) break;
      RequestMenuBelow(static_cast<QWidget*>(watched));
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void Editor::RequestMenuBelow(QWidget* control) {
  // Some systems follow a menu key that nobody took with a request of their
  // own, some send that request whatever happened to the key, and some send
  // none: one key, taken or not, opens one menu, once the key is handled.
  if (menuRequested_ || menuOpen_) return;
  menuRequested_ = true;
  QMetaObject::invokeMethod(
      this,
      [this, target = QPointer<QWidget>(control)] {
        menuRequested_ = false;
        if (target && target->isVisible()) OpenMenuBelow(target);
      },
      Qt::QueuedConnection);
}

void Editor::OpenMenuBelow(QWidget* control) {
  const QPoint below(0, control->height());
  QContextMenuEvent request(QContextMenuEvent::Keyboard, control->mapTo(this, below),
                            control->mapToGlobal(below));
  QApplication::sendEvent(this, &request);
}

void Editor::ExamineOriginalGame(GameRead read) {
  BackupOfGame backup = ExamineBackupOfGame(state_, game_, read);
  originalGame_ = std::move(backup.original);
  // Offered by the game on disk, which another program may have changed since
  // the window read it; the marks keep to the window's settings.
  restoreAction_->setEnabled(originalGame_ && originalGame_->differsFromGameOnDisk);
  OfferBackUp(backup.whyNoCopy);
  ShowMarks();
}

void Editor::OfferBackUp(const std::optional<QString>& whyNoCopy) {
  const QString why =
      whyNoCopy ? game_.backupName + " is no copy of this game: " + *whyNoCopy : QString();
  restoreAction_->setStatusTip(why);
  restoreAction_->setWhatsThis(why);
  const bool shown = actions().contains(backUpAction_);
  if (whyNoCopy.has_value() == shown) return;
  if (!whyNoCopy) {
    removeAction(backUpAction_);
    return;
  }
  // Beside the restore, before whatever the program adds after the form's own.
  const QList<QAction*> present = actions();
  const qsizetype after = present.indexOf(restoreAction_) + 1;
  insertAction(after < present.size() ? present.at(after) : nullptr, backUpAction_);
}

bool Editor::RefuseSaveAs(QWidget& dialog, const QString& path) {
  const Status refusal = GameFileRefusal(game_, path);
  if (refusal.IsDone()) return false;
  if (ownReporter_) {
    MessageBoxReporter overDialog(&dialog);
    overDialog.Fail(refusal);
  } else {
    reporter_.Fail(refusal);
  }
  return true;
}

void Editor::SaveSettingsClicked() {
  if (!gameOpen_ || !isVisible()) return;
  QStringList chosen;
  {
    // Destroyed as soon as it closes, as the open dialog is.
    const auto dialog = std::make_unique<SettingsFileDialog>(
        this, QFileDialog::AcceptSave,
        [this](QWidget& shown, const QString& path) { return RefuseSaveAs(shown, path); });
    dialog->setDirectory(state_.ExeDir);
    if (dialog->exec() != QDialog::Accepted) return;
    chosen = dialog->selectedFiles();
  }
  if (chosen.isEmpty()) return;
  // Refuses the game's names once more, whatever the dialog let through.
  // Its failure has been told; the window goes on either way.
  (void)SaveSettingsFile(state_, game_, chosen.front(), reporter_);
}

void Editor::OfferReset() {
  // Whether the reset's fill, which limits each level to its field's maximum,
  // would change any row.
  bool changes = false;
  for (int k = 0; originalGame_ && k < kEffectCount && !changes; ++k) {
    const EffectSetting& original = originalGame_->effects[k];
    const EffectSetting& shown = state_.Effects[k];
    changes = shown.Field != original.Field ||
              shown.Level != std::clamp(original.Level, 0, LevelMaximum(original.Field));
  }
  resetAction_->setEnabled(changes);
}

void Editor::ResetToOriginalClicked() {
  if (!gameOpen_ || !isVisible() || !originalGame_ || !resetAction_->isEnabled()) return;
  // Only the form changes, in one fill as a load makes it; the game is written
  // by "Apply settings" alone.
  for (int k = 0; k < kEffectCount; ++k) {
    state_.Effects[k].Field = originalGame_->effects[k].Field;
    state_.Effects[k].Level = originalGame_->effects[k].Level;
  }
  ShowSettings();
}

void Editor::RestoreOriginalGameClicked() {
  if (!gameOpen_ || !isVisible()) return;
  ExamineOriginalGame();
  if (!restoreAction_->isEnabled()) return;
  if (!AskYesNo(this, "Restore the original game", kRestoreQuestion)) return;
  const Status restored = RestoreOriginalGame(state_, game_, reporter_, WaitBehindBusyCursor());
  // A refused restore may have found the backup changed.
  ExamineOriginalGame();
  if (restored.Ok() || restored.kind == Status::Kind::kChangedUnconfirmed) ShowSettings();
}

void Editor::BackUpGameClicked() {
  if (!gameOpen_ || !isVisible()) return;
  ExamineOriginalGame();
  if (!actions().contains(backUpAction_)) return;
  BackUpWords worded(game_.exeName, game_.backupName, reporter_);
  const Status backedUp = BackUpGame(game_, worded, WaitBehindBusyCursor());
  if (backedUp.Ok()) reporter_.Information(worded.DoneText(backedUp));
  // The backup is a copy now: the marks, the reset and the restore follow it.
  ExamineOriginalGame();
}

}  // namespace orvandel
