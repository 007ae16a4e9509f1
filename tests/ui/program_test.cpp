// The built program started the way a player or a script starts it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "image_builder.h"
#include "qt_printers.h"
#include "site_plan.h"

namespace orvandel::testing {
namespace {

// A game folder with the program beside a generated EU2.exe and its backup,
// and a separate current directory holding "default.ksr".
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plan = WithSite(RealisticPlan(), kShipyards, kLand, 75);
    original = BuildImage(plan);
    ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
    ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), original));
    ASSERT_TRUE(QFile::copy(ORVANDEL_PROGRAM, GamePath("orvandel")));
    ASSERT_TRUE(QFile::setPermissions(GamePath("orvandel"), QFile::permissions(ORVANDEL_PROGRAM)));
    ASSERT_TRUE(WriteFile(current.path() + "/default.ksr",
                          "Silent\r\nAllowMerchants;infra;200\r\nAllowArtillery;naval;300\r\n"));
    program.setProgram(GamePath("orvandel"));
    program.setWorkingDirectory(current.path());
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The user's settings, where an installed program keeps its game.
    environment.insert("XDG_CONFIG_HOME", config.path());
    program.setProcessEnvironment(environment);
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
  }
  QString GamePath(const QString& name) const { return game.path() + "/" + name; }

  // The game as the silent run leaves it: the levels of "default.ksr" are
  // not limited; the window's fill limited the others.
  QByteArray AppliedImage() const {
    ImagePlan expected = WithSite(plan, kMerchants, kInfra, 200);
    expected = WithSite(expected, kArtillery, kNaval, 300 & 0xFF);
    return BuildImage(WithSite(expected, kShipyards, kLand, 60));
  }
  // Runs the program to its end; false when it did not end by itself.
  bool RunToEnd() {
    program.start();
    if (!program.waitForFinished(30'000)) return false;
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
  }

  QTemporaryDir game;
  QTemporaryDir current;
  QTemporaryDir config;
  ImagePlan plan;
  QByteArray original;
  QProcessEnvironment environment;
  QProcess program;
};

TEST_F(ProgramTest, SilentSwitchAppliesDefaultKsrAndEndsByItself) {
  program.setArguments({"-s"});
  program.start();
  ASSERT_TRUE(program.waitForFinished(30'000)) << "the silent run did not end";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  // The file's levels are not limited; the window's fill limited the others.
  ImagePlan expected = WithSite(plan, kMerchants, kInfra, 200);
  expected = WithSite(expected, kArtillery, kNaval, 300 & 0xFF);
  expected = WithSite(expected, kShipyards, kLand, 60);
  EXPECT_EQ(ReadFile(GamePath("EU2.exe")), BuildImage(expected));
  EXPECT_EQ(ReadFile(GamePath("EU2.backup.exe")), original);
}

TEST_F(ProgramTest, OnlyAnExactFirstArgumentRunsSilently) {
  for (const QStringList& arguments : {QStringList{"-S"}, QStringList{"x", "-s"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    program.setArguments(arguments);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_FALSE(program.waitForFinished(2'000)) << "the window closed by itself";
    program.kill();
    program.waitForFinished();
    EXPECT_EQ(ReadFile(GamePath("EU2.exe")), original);
  }
}

// A link in a game folder works on that folder, not on the folder of the
// file it points to, also when that file lies in its install folder; started
// by the link's path or by its name from PATH.
TEST_F(ProgramTest, LinkInAGameFolderWorksOnThatFolder) {
  ASSERT_TRUE(QFile::remove(GamePath("orvandel")));
  for (const char* target : {ORVANDEL_PROGRAM, ORVANDEL_INSTALLED_PROGRAM}) {
    ASSERT_TRUE(QFile::link(target, GamePath("orvandel")));
    for (const bool byName : {false, true}) {
      SCOPED_TRACE(std::string(target) + (byName ? " by name" : " by path"));
      ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
      QProcessEnvironment searched = environment;
      searched.insert("PATH", game.path() + ":" + environment.value("PATH"));
      program.setProcessEnvironment(searched);
      if (byName) {
        // As a shell runs it: argv[0] is the bare name.
        program.setProgram("/bin/sh");
        program.setArguments({"-c", "exec orvandel -s"});
      } else {
        program.setProgram(GamePath("orvandel"));
        program.setArguments({"-s"});
      }
      ASSERT_TRUE(RunToEnd()) << "the silent run did not end";
      EXPECT_EQ(ReadFile(GamePath("EU2.exe")), AppliedImage());
    }
    ASSERT_TRUE(QFile::remove(GamePath("orvandel")));
  }
}

// Started from its install folder, the program works on the game given with
// -g, or else on the game kept in the user's settings.
TEST_F(ProgramTest, InstalledProgramWritesTheGivenOrTheKeptGame) {
  program.setProgram(ORVANDEL_INSTALLED_PROGRAM);
  program.setArguments({"-s", "-g", game.path()});
  ASSERT_TRUE(RunToEnd()) << "the silent run did not end";
  EXPECT_EQ(ReadFile(GamePath("EU2.exe")), AppliedImage());

  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
  ASSERT_TRUE(QDir(config.path()).mkpath("orvandel"));
  ASSERT_TRUE(WriteFile(config.path() + "/orvandel/orvandel.conf",
                        "[General]\nGameFolder=" + game.path().toUtf8() + "\n"));
  program.setArguments({"-s"});
  ASSERT_TRUE(RunToEnd()) << "the silent run did not end";
  EXPECT_EQ(ReadFile(GamePath("EU2.exe")), AppliedImage());
}

}  // namespace
}  // namespace orvandel::testing
