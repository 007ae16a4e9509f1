#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/status.h"

namespace orvandel {

// What the window program's command line asks for. The first argument keeps
// its own meaning ("-s" there, and only there, starts a silent run); -g DIR,
// --game DIR or --game=DIR may stand anywhere, the last one counting. Anything
// else is ignored, as it always was.
struct WindowArguments {
  QString firstArgument;
  std::optional<QString> game;
  bool gameWithoutValue = false;  // -g last, or given an empty value
};
WindowArguments ParseWindowArguments(const QStringList& arguments);

// The folder the program counts as its own: the folder holding the link it
// was started through, so that a link in a game folder works on that game;
// otherwise the folder of its file, links followed.
QString ProgramFolder(const QString& invokedPath, const QString& applicationFilePath);

// How the window program was started.
struct WindowStart {
  QStringList arguments;  // without the program's own name
  QString programFolder;  // see ProgramFolder
  QString installFolder;  // the folder it is installed to, fixed when it was built
};

// The window's game, decided before its start-up.
struct GamePlan {
  enum class Action {
    kOpen,    // start the editor on `folder`
    kAsk,     // ask for the game's folder, the dialog starting in `folder`
    kRefuse,  // report `refusal` and end, having written nothing
  };
  Action action = Action::kOpen;
  QString folder;
  Status refusal;
  // Started from the install folder: the game is kept between runs and the
  // window offers to choose another one.
  bool installed = false;
  // What this run opens becomes the remembered game.
  bool remembers = false;
};

// A game given with -g wins; a program outside its install folder works on
// its own folder, as it always has; an installed one takes the remembered
// game, asking for one when none is kept or it is gone (a silent run cannot
// ask and refuses instead). `rememberedFolder` is empty when none is kept.
GamePlan PlanWindowGame(const WindowStart& start, const QString& rememberedFolder);

// True when `folder` holds the game executable, in any letter case.
bool HoldsGame(const QString& folder);

}  // namespace orvandel
