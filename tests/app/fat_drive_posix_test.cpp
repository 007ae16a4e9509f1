// A game on a FAT drive, which has neither hard links nor a rename that
// refuses to replace: the one-time backup is still made, once, as a true copy.
#include <gtest/gtest.h>

#include <QDir>

#include "app/apply.h"
#include "app/game_files.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "app/silent_run.h"
#include "app/start_up.h"
#include "fat_mount.h"
#include "files/platform.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::FatMount;
using testing::ReadFile;
using testing::Recorder;
using testing::WriteFile;

const QString kNotice = "Information: Original EU2.exe is copied to EU2.backup.exe";

class FatDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!drive.Mounted()) GTEST_SKIP() << drive.SkipReason().toStdString();
    original = testing::BuildImage(testing::RealisticPlan());
    ASSERT_TRUE(WriteFile(drive.Path("EU2.exe"), original));
  }
  QStringList Files() const {
    return QDir(drive.Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QString Settings(const QByteArray& text) {
    const QString path = elsewhere.path() + "/my.ksr";
    EXPECT_TRUE(WriteFile(path, text));
    return path;
  }

  FatMount drive;
  QTemporaryDir elsewhere;
  QByteArray original;
};

TEST_F(FatDriveTest, TheFirstApplyMakesTheBackupAndTheNextKeepsIt) {
  const GameFiles files = ResolveGame(drive.Folder());
  Recorder first;
  const SettingsFileApply applied =
      ApplySettingsFile(files, Settings("T\r\nAllowMerchants;infra;6\r\n"), false, first);
  EXPECT_EQ(applied.status, Outcome::kDone);
  EXPECT_EQ(first.messages, QStringList{kNotice});
  EXPECT_EQ(ReadFile(drive.Path("EU2.backup.exe")), original);
  const QByteArray patched = ReadFile(drive.Path("EU2.exe"));
  EXPECT_NE(patched, original);

  Recorder second;
  EXPECT_EQ(
      ApplySettingsFile(files, Settings("T\r\nAllowMerchants;naval;7\r\n"), false, second).status,
      Outcome::kDone);
  EXPECT_TRUE(second.messages.isEmpty());
  EXPECT_EQ(ReadFile(drive.Path("EU2.backup.exe")), original);
  EXPECT_NE(ReadFile(drive.Path("EU2.exe")), patched);
  EXPECT_EQ(Files(), QStringList({"EU2.backup.exe", "EU2.exe"}));

  Recorder restore;
  EXPECT_EQ(RestoreGame(files, restore), Outcome::kDone);
  EXPECT_EQ(ReadFile(drive.Path("EU2.exe")), original);
}

TEST_F(FatDriveTest, TheWindowsFirstSilentRunMakesTheBackupAndTheNextKeepsIt) {
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  ASSERT_TRUE(WriteFile("default.ksr", "T\r\nAllowMerchants;infra;6\r\n"));
  for (const bool firstRun : {true, false}) {
    SCOPED_TRACE(firstRun ? "first run" : "second run");
    EditState state;
    Recorder recorder;
    ASSERT_TRUE(RunStartUp(state, drive.Folder(), ResolveGame(drive.Folder()), recorder));
    RunSilentApply(state, ResolveGame(state.ExeDir), recorder);
    EXPECT_EQ(recorder.messages, firstRun ? QStringList{kNotice} : QStringList{});
    EXPECT_EQ(ReadFile(drive.Path("EU2.backup.exe")), original);
    EXPECT_NE(ReadFile(drive.Path("EU2.exe")), original);
  }
  QDir::setCurrent(previous);
  EXPECT_EQ(Files(), QStringList({"EU2.backup.exe", "EU2.exe"}));
}

// Without hard links and a rename that refuses to replace, only the folder
// lock makes the plain rename safe; an existing file is never replaced.
TEST_F(FatDriveTest, ThePlainRenameNeedsTheLockAndNeverReplaces) {
  using Kind = platform::Status::Kind;
  ASSERT_TRUE(WriteFile(drive.Path("copy.tmp"), "copy"));
  // A lock of a folder that does not exist is held by nobody.
  const FolderLock unheld(drive.Path("no such folder"));
  ASSERT_FALSE(unheld.Held());
  EXPECT_EQ(platform::HardLink(drive.Path("copy.tmp"), drive.Path("backup.exe")).kind,
            Kind::kFailed);
  const platform::Status unlocked =
      platform::RenameWithoutReplacing(drive.Path("copy.tmp"), drive.Path("backup.exe"), unheld);
  EXPECT_EQ(unlocked.kind, Kind::kFailed);
  EXPECT_EQ(Files(), QStringList({"EU2.exe", "copy.tmp"}));

  const FolderLock lock(drive.Folder());
  ASSERT_TRUE(WriteFile(drive.Path("backup.exe"), "the first backup"));
  const platform::Status onto =
      platform::RenameWithoutReplacing(drive.Path("copy.tmp"), drive.Path("backup.exe"), lock);
  EXPECT_EQ(onto.kind, Kind::kExists);
  EXPECT_EQ(ReadFile(drive.Path("backup.exe")), "the first backup");

  ASSERT_TRUE(QFile::remove(drive.Path("backup.exe")));
  EXPECT_EQ(
      platform::RenameWithoutReplacing(drive.Path("copy.tmp"), drive.Path("backup.exe"), lock).kind,
      Kind::kDone);
  EXPECT_EQ(ReadFile(drive.Path("backup.exe")), "copy");
  EXPECT_EQ(Files(), QStringList({"EU2.exe", "backup.exe"}));
}

}  // namespace
}  // namespace orvandel
