#pragma once

#include <QObject>
#include <QSettings>
#include <memory>

#include "app/window_game.h"
#include "core/reporter.h"
#include "ui/editor.h"

namespace orvandel {

// The window program from its command line to the editor: finds the game
// (-g, the program's own folder, or an installed program's remembered or
// newly chosen game) and shows the editor on it. An installed program's
// window offers "Choose game folder…", which starts a new editor, with its
// own start-up, on the folder chosen; the window before stays on its game
// until that start-up has opened the new one.
class WindowProgram : public QObject {
  Q_OBJECT

 public:
  // `settings` keeps the remembered game. Without a reporter every message
  // is a modal box.
  WindowProgram(WindowStart start, QSettings& settings, Reporter* reporter = nullptr);

  // False when the program ends at once, having written nothing: the folder
  // dialog was cancelled, or no game could be found (after its message).
  bool Start();

  // The editor on screen, or the last one.
  Editor* Form() const { return form_.get(); }

 private:
  void ShowEditor(const QString& folder, const QString& firstArgument, bool remembers);
  void StartUpEnded(Editor* form, const QString& folder, bool remembers, bool opened);
  void Remember(Editor& form, const QString& folder);
  void OfferGameChange(Editor& form);
  void ChangeGame();

  const WindowStart start_;
  QSettings& settings_;
  Reporter* const reporter_;  // null: message boxes
  bool installed_ = false;
  bool toldNotRemembered_ = false;
  std::unique_ptr<Editor> form_;
  // The editor on a newly chosen game during its start-up.
  std::unique_ptr<Editor> next_;
};

}  // namespace orvandel
