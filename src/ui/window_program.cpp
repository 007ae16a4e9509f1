#include "ui/window_program.h"

#include <QAction>
#include <QKeySequence>

#include "app/remembered_game.h"
#include "ui/game_folder_dialog.h"
#include "ui/message_box_reporter.h"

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
      reporter.Error(plan.message);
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
  auto form = std::make_unique<TForm1>(folder, firstArgument, reporter_);
  if (remembers) {
    // A game is kept once the window has opened it; a kept game the window
    // cannot open is dropped, so that the next start asks again.
    connect(form.get(), &TForm1::StartUpEnded, this, [this, folder](bool opened) {
      if (opened) {
        RememberGameFolder(settings_, folder);
      } else if (RememberedGameFolder(settings_) == folder) {
        ForgetGameFolder(settings_);
      }
    });
  }
  if (installed_) OfferGameChange(*form);
  form->show();
  if (form_) {
    // Closed only once the new window is up, so that the program goes on;
    // deleted by Qt once the event loop is back from whatever nested loop
    // (its context menu's) the choice was made in.
    form_->close();
    form_.release()->deleteLater();
  }
  form_ = std::move(form);
}

void WindowProgram::OfferGameChange(TForm1& form) {
  QAction* choose = form.addAction("Choose game folder…");
  choose->setObjectName("ChooseGameFolder");
  choose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  // Not a control on the form, whose places are fixed: its context menu.
  form.setContextMenuPolicy(Qt::ActionsContextMenu);
  // Queued: the dialog opens once the menu or the key press is done with.
  connect(choose, &QAction::triggered, this, &WindowProgram::ChangeGame, Qt::QueuedConnection);
}

void WindowProgram::ChangeGame() {
  TForm1* const current = form_.get();
  if (!current || !current->isVisible()) return;
  MessageBoxReporter boxes(current);
  const std::optional<QString> folder =
      AskForGameFolder(current, current->State().ExeDir, reporter_ ? *reporter_ : boxes);
  // A game chosen here never starts a silent run.
  if (folder) ShowEditor(*folder, {}, true);
}

}  // namespace orvandel
