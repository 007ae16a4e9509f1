/*
 * Checks how the window program decides which game folder to work on, from its arguments to the
 * finished plan. ParseWindowArguments picks out the first argument and the last game given;
 * PlanWindowGame weighs a given game, the program's own folder, the install folder and the
 * remembered game, and answers with open, ask or refuse. A given game wins over the rest, a
 * program outside its install folder uses its own folder, and only an installed one turns to the
 * remembered game. The plans rest on names and places, so a few bytes of text serve as EU2.exe.
 */
#include "app/window_game.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "image_builder.h"
#include "qt_printers.h"
#include "ui/window_text.h"

namespace orvandel {
namespace {

using testing::WriteFile;
using Action = GamePlan::Action;

TEST(WindowArguments, FirstArgumentKeepsItsMeaningAndTheLastGameCounts) {
  struct Case {
    QStringList arguments;
    QString first;
    // Empty both when no game was asked for and when the last -g or --game lacks its value;
    // withoutValue tells the two apart. No arguments give false, "--game=" gives true.
    std::optional<QString> game;
    bool withoutValue;
  };
  // A "--" ends the search for a game, so the "-g /a" after it is not read, yet "--" itself still
  // counts as the first argument.
  const Case cases[] = {
      {{}, "", std::nullopt, false},
      {{"-s", "-g", "/games/eu2"}, "-s", "/games/eu2", false},
      {{"x", "-s", "--game", "/a b"}, "x", "/a b", false},
      {{"--game=/a", "-g", "/b"}, "--game=/a", "/b", false},
      // The next argument is the value, whatever it looks like.
      {{"-g", "-s"}, "-g", "-s", false},
      // A -g without a value is not covered by an earlier one.
      {{"-s", "-g", "/a", "-g"}, "-s", std::nullopt, true},
      {{"--game="}, "--game=", std::nullopt, true},
      {{"-g", ""}, "-g", std::nullopt, true},
      {{"--", "-g", "/a"}, "--", std::nullopt, false},
      // Only the exact spellings: Qt's own -geometry must not read as -g.
      {{"-geometry", "100x100", "-game", "/a", "--gamex", "/b"}, "-geometry", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const WindowArguments parsed = ParseWindowArguments(c.arguments);
    EXPECT_EQ(parsed.firstArgument, c.first);
    EXPECT_EQ(parsed.game, c.game);
    EXPECT_EQ(parsed.gameWithoutValue, c.withoutValue);
  }
}

// A folder "game" holding EU2.exe, beside the program's folder "bin".
class WindowGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QDir dir(root.path());
    // "empty" serves as a remembered folder that still exists but no longer holds a game.
    ASSERT_TRUE(dir.mkdir("bin") && dir.mkdir("game") && dir.mkdir("empty"));
    ASSERT_TRUE(WriteFile(Path("game/EU2.exe"), "game"));
  }
  QString Path(const QString& name) const { return root.path() + "/" + name; }
  // The program's folder is "bin" throughout, so passing "bin" as the install folder makes the
  // program an installed one, and passing nothing or another folder does not.
  GamePlan Plan(const QStringList& arguments, const QString& remembered = {},
                const QString& installFolder = {}) const {
    return PlanWindowGame({arguments, Path("bin"), installFolder}, remembered);
  }

  QTemporaryDir root;
};

TEST_F(WindowGameTest, GivenGameFolderOrItsExecutableOpensThatFolder) {
  // All five must come out as the same plain folder: the trailing slash, the ".." and the file
  // name are removed. Where letter case counts, "game/eu2.EXE" names no file on the disk and is
  // still understood.
  for (const QString& given : {Path("game"), Path("game/"), Path("game/EU2.exe"),
                               Path("game/../game/EU2.exe"), Path("game/eu2.EXE")}) {
    SCOPED_TRACE(given.toStdString());
    for (const QString& install : {QString(), Path("bin")}) {
      // "empty" is passed as the remembered game to show that the given one wins over it.
      const GamePlan plan = Plan({"-s", "--game", given}, Path("empty"), install);
      EXPECT_EQ(plan.action, Action::kOpen);
      EXPECT_EQ(plan.folder, Path("game"));
      EXPECT_EQ(plan.installed, !install.isEmpty());
      EXPECT_FALSE(plan.remembers) << "a game given on the command line is not kept";
    }
  }
  // Nothing there: the start-up names the EU2.exe it looked for.
  EXPECT_EQ(Plan({"-g", Path("gone")}).folder, Path("gone"));
  // The file name is cut off even though neither it nor its folder exists.
  EXPECT_EQ(Plan({"-g", Path("gone/EU2.exe")}).folder, Path("gone"));
}

TEST_F(WindowGameTest, AFileTheStartUpWouldNotReadIsRefused) {
  ASSERT_TRUE(WriteFile(Path("game/Game.exe"), "renamed"));
  // Both spellings: the start-up reads "EU2.exe", which sorts first. Where
  // names match in any letter case, "eu2.exe" is that one file and is opened.
  ASSERT_TRUE(WriteFile(Path("game/eu2.exe"), "second"));
  QStringList notTheGame{"Game.exe"};
  // The listing tells which kind of file system this is. Where letter case counts, "eu2.exe" is a
  // second file and must be refused; elsewhere the write above went into EU2.exe, which keeps its
  // spelling in the list.
  if (QDir(Path("game")).entryList(QDir::Files).contains("eu2.exe")) {
    notTheGame << "eu2.exe";
  } else {
    EXPECT_EQ(Plan({"-g", Path("game/eu2.exe")}).action, Action::kOpen);
  }
  for (const QString& name : notTheGame) {
    const GamePlan plan = Plan({"-g", Path("game/" + name)});
    EXPECT_EQ(plan.action, Action::kRefuse);
    EXPECT_EQ(WindowText(plan.refusal),
              "The window works on the EU2.exe in a game folder, and \"" +
                  QDir::toNativeSeparators(Path("game/" + name)) +
                  "\" is not that file. Give the game's folder with -g, or use "
                  "orvandel-cli for this file.");
  }
  EXPECT_EQ(WindowText(Plan({"-g"}).refusal),
            "-g needs the game's folder or its EU2.exe after it.");
  // A missing value refuses the start instead of falling back to the program's folder, so the
  // program never works on a game other than the one meant.
  EXPECT_EQ(Plan({"-g"}).action, Action::kRefuse);
}

TEST_F(WindowGameTest, OutsideItsInstallFolderTheProgramWorksOnItsOwnFolder) {
  for (const QStringList& arguments : {QStringList{}, QStringList{"-s"}}) {
    // The remembered "game" is ignored here. "bin" holds no EU2.exe, but the plan is still to open
    // it.
    const GamePlan plan = Plan(arguments, Path("game"), Path("elsewhere"));
    EXPECT_EQ(plan.action, Action::kOpen);
    EXPECT_EQ(plan.folder, Path("bin"));
    EXPECT_FALSE(plan.installed);
    EXPECT_FALSE(plan.remembers);
  }
}

TEST_F(WindowGameTest, InstalledProgramTakesTheRememberedGameOrAsks) {
  struct Case {
    QStringList arguments;
    QString remembered;
    Action action;
    QString folder;
  };
  // Only the exact "-s" is a silent run: "-S" with nothing remembered asks like a normal start.
  const Case cases[] = {
      {{}, Path("game"), Action::kOpen, Path("game")},
      {{}, {}, Action::kAsk, QDir::homePath()},
      // Gone: asked again, in the folder where it was when that is still there.
      {{}, Path("empty"), Action::kAsk, Path("empty")},
      {{}, Path("gone"), Action::kAsk, QDir::homePath()},
      {{"-s"}, Path("game"), Action::kOpen, Path("game")},
      // A silent run cannot ask; the start-up says what is missing.
      {{"-s"}, Path("gone"), Action::kOpen, Path("gone")},
      {{"-S"}, {}, Action::kAsk, QDir::homePath()},
  };
  // The trailing slash must not make the install folder look like a different one.
  for (const QString& install : {Path("bin"), Path("bin/")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((install + " " + c.arguments.join(' ') + " " + c.remembered).toStdString());
      const GamePlan plan = Plan(c.arguments, c.remembered, install);
      EXPECT_EQ(plan.action, c.action);
      EXPECT_EQ(plan.folder, c.folder);
      EXPECT_TRUE(plan.installed);
      // Asking and opening both keep the game for next time; a silent run leaves the remembered
      // choice alone.
      EXPECT_EQ(plan.remembers, c.arguments != QStringList{"-s"});
    }
  }
  // Unlike a remembered game that is gone, there is no folder here to hand to the start-up, so the
  // plan itself has to refuse.
  const GamePlan silent = Plan({"-s"}, {}, Path("bin"));
  EXPECT_EQ(silent.action, Action::kRefuse);
  EXPECT_EQ(WindowText(silent.refusal),
            "No game folder has been chosen yet, so nothing was written. Give the game's folder "
            "with -g (orvandel -s -g FOLDER), or start orvandel once without -s and choose it.");
}

}  // namespace
}  // namespace orvandel
