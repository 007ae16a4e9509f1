// The built window program started the way a player or a script starts it,
// from a generated game folder.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "image_builder.h"
#include "qt_printers.h"
#include "site_plan.h"

namespace orvandel::testing {

// How long one run may take before it counts as hung: room for a machine
// whose cores are busy with other work and whose disk is slow to flush.
inline constexpr int kRunLimitMs = 180'000;

// A game folder with the program beside a generated EU2.exe and its backup,
// and a separate current directory holding "default.ksr".
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plan = WithSite(RealisticPlan(), kShipyards, kLand, 75);
    original = BuildImage(plan);
    ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
    ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), original));
    ASSERT_TRUE(QFile::copy(ORVANDEL_PROGRAM, GamePath(ProgramName())));
    ASSERT_TRUE(
        QFile::setPermissions(GamePath(ProgramName()), QFile::permissions(ORVANDEL_PROGRAM)));
    ASSERT_TRUE(WriteFile(current.path() + "/default.ksr",
                          "Silent\r\nAllowMerchants;infra;200\r\nAllowArtillery;naval;300\r\n"));
    program.setProgram(GamePath(ProgramName()));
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
  // The built program's file name: with ".exe" where the system needs it.
  static QString ProgramName() { return QFileInfo(ORVANDEL_PROGRAM).fileName(); }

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
    if (!program.waitForFinished(kRunLimitMs)) return false;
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

}  // namespace orvandel::testing
