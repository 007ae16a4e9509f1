#include "ui/window_program.h"

#include <QAction>
#include <QKeySequence>
#include <QTimer>

#include "app/remembered_game.h"
#include "ui/game_folder_dialog.h"
#include "ui/message_box_reporter.h"
#include "ui/window_text.h"

namespace orvandel {

WindowProgram::WindowProgram(WindowStart start, QSettings& settings, Reporter* reporter)
    : start_(std::move(start)), settings_(settings), reporter_(reporter) {}

bool WindowProgram::Start() {
  const GamePlan plan = PlanWindowGame(start_, RememberedGameFolder(settings_));
  installed_ = plan.installed;
  const QString firstArgument = start_.arguments.value(0);
  MessageBoxReporter boxes(nullptr);
  Reporter& reporter = reporter_ ? *reporter_ : boxes;
  switch (plan.action) {
    case GamePlan::Action::kRefuse:
      reporter.Fail(plan.refusal);
      return false;
    case GamePlan::Action::kAsk: {
      const std::optional<QString> folder = AskForGameFolder(nullptr, plan.folder, reporter);
      if (!folder) return false;
      ShowEditor(*folder, firstArgument, plan.remembers);
      return true;
    }
    case GamePlan::Action::kOpen:
      ShowEditor(plan.folder, firstArgument, plan.remembers);
      return true;
  }
  return false;
}

void WindowProgram::ShowEditor(const QString& folder, const QString& firstArgument,
                               bool remembers) {
  auto form = std::make_unique<Editor>(folder, firstArgument, reporter_);
  connect(form.get(), &Editor::StartUpEnded, this,
          [this, shown = form.get(), folder, remembers](bool opened) {
            StartUpEnded(shown, folder, remembers, opened);
          });
  if (installed_) OfferGameChange(*form);
  // A window on a game stays until the game chosen from it has opened.
  std::unique_ptr<Editor>& slot = form_ ? next_ : form_;
  slot = std::move(form);
  slot->show();
}

void WindowProgram::StartUpEnded(Editor* form, const QString& folder, bool remembers, bool opened) {
  // A game is kept once the window has opened it; a kept game the window
  // cannot open is dropped, so that the next start asks again.
  if (remembers && opened) {
    Remember(*form, folder);
  } else if (remembers && RememberedGameFolder(settings_) == folder) {
    ForgetGameFolder(settings_);
  }
  if (form != next_.get()) return;
  // Deleted by Qt once the event loop is back from the start-up's call and
  // from whatever nested loop (a context menu's) the choice was made in.
  if (opened) {
    form_->close();
    form_.release()->deleteLater();
    form_ = std::move(next_);
  } else {
    // It closes itself; the window before goes on with its game.
    next_.release()->deleteLater();
  }
}

void WindowProgram::Remember(Editor& form, const QString& folder) {
  const Status refusal = RememberGameFolder(settings_, folder);
  if (refusal.IsDone() || toldNotRemembered_) return;
  toldNotRemembered_ = true;
  const QString text = NotRememberedText(folder, refusal);
  // Once the window shows the game: the game opens all the same.
  QTimer::singleShot(0, &form, [this, &form, text] {
    MessageBoxReporter boxes(&form);
    (reporter_ ? *reporter_ : boxes).Error(text);
  });
}

void WindowProgram::OfferGameChange(Editor& form) {
  QAction* choose = form.addAction("&Choose game folder…");
  choose->setObjectName("ChooseGameFolder");
  choose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  // Not a control on the form, whose places are fixed: its context menu.
  form.setContextMenuPolicy(Qt::ActionsContextMenu);
  // Queued: the dialog opens once the menu or the key press is done with.
  connect(choose, &QAction::triggered, this, &WindowProgram::ChangeGame, Qt::QueuedConnection);
}

void WindowProgram::ChangeGame() {
  Editor* const current = form_.get();
  if (!current || !current->isVisible() || next_) return;
  MessageBoxReporter boxes(current);
  const std::optional<QString> folder =
      AskForGameFolder(current, current->State().ExeDir, reporter_ ? *reporter_ : boxes);
  // A game chosen here never starts a silent run.
  if (folder) ShowEditor(*folder, {}, true);
}

}  // namespace orvandel
