#include "ui/editor.h"

#include <QComboBox>
#include <QFileDialog>
#include <QShowEvent>
#include <QTimer>
#include <vector>

#include "app/apply.h"
#include "app/silent_run.h"
#include "app/start_up.h"
#include "core/effect_catalogue.h"
#include "core/game_names.h"
#include "settings/settings_reader.h"
#include "ui/busy_cursor_wait.h"
#include "ui/level_box.h"
#include "ui/make_child.h"
#include "ui/message_box_reporter.h"
#include "ui/screen_fit.h"
#include "ui/settings_file_dialog.h"

namespace orvandel {

Editor::Editor(QString exeDir, QString firstArgument, Reporter* reporter)
    : exeDir_(std::move(exeDir)),
      firstArgument_(std::move(firstArgument)),
      ownReporter_(reporter ? nullptr : std::make_unique<MessageBoxReporter>(this)),
      reporter_(reporter ? *reporter : *ownReporter_) {
  setObjectName("Form1");
  setWindowTitle("Orvandel v1.2");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(785, 306);
  BuildControls();
  SetTabOrder();
  BuildMenu();
  screenFit_ = MakeChild<ScreenFit>(this, std::vector<QPushButton*>{Button3, Button5, Button4});
}

Editor::~Editor() {
  // The base class deletes the controls after this object is gone; a signal
  // they send on the way must not reach the handlers any more.
  for (QObject* control : findChildren<QObject*>()) control->disconnect(this);
}

void Editor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownBefore_) return;
  shownBefore_ = true;
  // Fitted to its screen and centred there, and fitted again as that changes.
  screenFit_->Start();
  // Queued, so that the window is on screen before any start-up message; a
  // window manager's activation is not needed and later ones never count.
  QTimer::singleShot(0, this, &Editor::StartUpOnFirstShow);
}

void Editor::StartUpOnFirstShow() {
  const bool firstTime = !state_.Started;
  // The game is resolved once, as the start-up begins; every later step of
  // the run works on that one value.
  if (firstTime) game_ = ResolveGame(exeDir_);
  // Only a start-up made now goes on to the fill.
  if (!RunStartUp(state_, exeDir_, game_, reporter_).IsDone()) {
    if (firstTime) {
      emit StartUpEnded(false);
      close();
    }
    return;
  }
  emit StartUpEnded(true);
  gameOpen_ = true;
  saveAction_->setEnabled(true);
  // A silent run ends before anyone could look at the marks or the menu.
  if (!IsSilentSwitch(firstArgument_)) ExamineOriginalGame(GameRead::kJustNow);
  fillingAtStartUp_ = true;
  ShowSettings();
  fillingAtStartUp_ = false;
}

void Editor::ShowSettings() {
  const auto& order = EffectCatalogue::WindowOrder();
  state_.Filling = true;
  // Every maximum first: the levels below are limited against them.
  for (const int k : order) {
    rows_[k].fieldBox->setCurrentIndex(state_.Effects[k].Field);
    FieldChanged(k);
  }
  for (const int k : order) {
    const std::int32_t held = state_.Effects[k].Level;
    rows_[k].levelBox->SetValue(held);
    const std::int32_t shown = rows_[k].levelBox->Value();
    state_.Effects[k].Level = shown;
    // Only the game's own levels: a settings file's are its own business.
    beyondBox_[k] = fillingAtStartUp_ && held != shown
                        ? QString(
                              "The game holds %1; this box shows at most %2, and Apply "
                              "stores %3")
                              .arg(held)
                              .arg(rows_[k].levelBox->Maximum())
                              .arg(shown)
                        : QString();
  }
  state_.Filling = false;
  ShowMarks();
  CheckSilentRun();
}

void Editor::CheckSilentRun() {
  if (!fillingAtStartUp_ || !IsSilentSwitch(firstArgument_)) return;
  RunSilentApply(state_, game_, reporter_);
  close();
}

void Editor::FieldChanged(int effectIndex) {
  const Row& row = rows_[effectIndex];
  EffectSetting& effect = state_.Effects[effectIndex];
  const int field = row.fieldBox->currentIndex();
  row.levelBox->SetMaximum(LevelMaximum(field));
  // A field chosen by the user starts its level afresh; a fill keeps levels.
  if (!state_.Filling) {
    row.levelBox->SetValue(0);
    effect.Level = 0;
    beyondBox_[effectIndex].clear();
  }
  effect.Field = field;
  ShowMark(effectIndex);
}

void Editor::LevelChanged(int effectIndex) {
  state_.Effects[effectIndex].Level = rows_[effectIndex].levelBox->Value();
  if (!state_.Filling) beyondBox_[effectIndex].clear();
  ShowMark(effectIndex);
}

void Editor::LoadSettingsClicked() {
  QStringList chosen;
  {
    // Destroyed as soon as it closes: a file name typed with Enter closes it
    // while its completion list is still up, and that list, left alone, stays
    // on screen and takes every key meant for the window.
    const auto dialog = std::make_unique<SettingsFileDialog>(this, QFileDialog::AcceptOpen);
    dialog->setDirectory(state_.ExeDir);
    if (!lastChosenFile_.isEmpty()) dialog->selectFile(lastChosenFile_);
    if (dialog->exec() != QDialog::Accepted) return;
    chosen = dialog->selectedFiles();
  }
  if (chosen.isEmpty()) return;
  lastChosenFile_ = chosen.front();
  LoadSettingsFile(lastChosenFile_);
}

void Editor::LoadSettingsFile(const QString& path) {
  LoadSettings(state_, path, reporter_);
  ShowSettings();
}

void Editor::CloseClicked() { close(); }

void Editor::ApplyClicked() {
  const Status applied = ApplySettings(state_, game_, reporter_, WaitBehindBusyCursor());
  // A change made but not confirmed on the disk has been told as such: the
  // game no longer holds what this window read, so there is nothing to go on with.
  if (applied.kind == Status::Kind::kChangedUnconfirmed) {
    close();
    return;
  }
  if (!applied.Ok()) return;
  reporter_.Information(QString(kGameExe) + " modified succesfuly!");
  close();
}

}  // namespace orvandel
