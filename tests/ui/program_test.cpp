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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
  }
  QString GamePath(const QString& name) const { return game.path() + "/" + name; }

  QTemporaryDir game;
  QTemporaryDir current;
  ImagePlan plan;
  QByteArray original;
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

}  // namespace
}  // namespace orvandel::testing
