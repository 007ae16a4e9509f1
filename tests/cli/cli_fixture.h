// The built orvandel-cli on generated game folders: a game folder fixture and
// the running of the program as a terminal or a script runs it.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/edit_state.h"
#include "image_builder.h"
#include "qt_printers.h"

namespace orvandel::testing {

inline constexpr int kArtillery = 0, kShipyards = 13, kMerchants = 21, kBrewery = 25;

struct Result {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

inline QString Program() { return ORVANDEL_CLI; }

// `prepare` sets the process up further before it starts; it may start
// another copy of the program.
using Preparation = std::function<void(QProcess&)>;

// How long one run may take before it counts as hung: room for a machine
// whose cores are busy with other work and whose disk is slow to flush.
inline constexpr int kRunLimitMs = 180'000;

inline std::unique_ptr<QProcess> Start(const QStringList& arguments, const QString& directory,
                                       const Preparation& prepare = {}) {
  auto process = std::make_unique<QProcess>();
  process->setProgram(Program());
  process->setArguments(arguments);
  process->setWorkingDirectory(directory);
  if (prepare) prepare(*process);
  process->start();
  // Under Wine a start now and then fails outright; a second try starts it.
  if (!process->waitForStarted(kRunLimitMs) && process->error() == QProcess::FailedToStart) {
    process->start();
  }
  return process;
}

inline Result Finish(QProcess& process) {
  Result result;
  if (!process.waitForFinished(kRunLimitMs)) {
    ADD_FAILURE() << "orvandel-cli did not end: " << process.errorString().toStdString();
    process.kill();
    process.waitForFinished();
  }
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

// A game folder with a generated EU2.exe whose merchants need trade 7,
// artillery land 75 (over the window's limit) and shipyards infra 6.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plan = WithSite(RealisticPlan(), kMerchants, kTrade, 7);
    plan = WithSite(plan, kArtillery, kLand, 75);
    plan = WithSite(plan, kShipyards, kInfra, 6);
    plan.sites[kBrewery].add = 0x77;  // an add byte that differs from its offset byte
    original = BuildImage(plan);
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
  }

  // With the system's separators, as the program's messages show paths.
  QString Path(const QString& name) const {
    return QDir::toNativeSeparators(game.path() + "/" + name);
  }
  Result Run(const QStringList& arguments, const Preparation& prepare = {}) {
    const auto process = Start(arguments, game.path(), prepare);
    return Finish(*process);
  }
  // The game folder's files, hidden ones too.
  QStringList Files() const {
    return QDir(game.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  QString WriteSettings(const QByteArray& text, const QString& name = "my.ksr") {
    EXPECT_TRUE(WriteFile(Path(name), text));
    return Path(name);
  }
  // Dates the file far back, so that WrittenSinceMarked tells whether anything
  // wrote or replaced it since: replacing it gives a new file of today.
  static void MarkUnwritten(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(kMark, QFileDevice::FileModificationTime));
  }
  static bool WrittenSinceMarked(const QString& path) {
    return QFileInfo(path).lastModified().toUTC() != kMark;
  }
  // A path as the program's messages show it: with the system's separators.
  static QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

  static inline const QDateTime kMark{QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC};

  QTemporaryDir game;
  ImagePlan plan;
  QByteArray original;
};

}  // namespace orvandel::testing
