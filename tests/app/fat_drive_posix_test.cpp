// A game on a FAT drive, which has neither hard links nor a rename that
// refuses to replace: the one-time backup is still made, once, as a true copy.
#include <gtest/gtest.h>

#include <QDir>
#include <chrono>
#include <thread>

#include "app/apply.h"
#include "app/game_files.h"
#include "app/game_image.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "app/silent_run.h"
#include "app/start_up.h"
#include "fat_mount.h"
#include "files/folder_lock.h"
#include "files/platform.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::FatMount;
using testing::ReadFile;
using testing::Recorder;
using testing::WriteFile;
using Kind = Status::Kind;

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
  const Result<SettingsFileOutcome> applied =
      ApplySettingsFile(files, Settings("T\r\nAllowMerchants;infra;6\r\n"), false, first);
  EXPECT_EQ(applied.status().kind, Kind::kDone);
  EXPECT_EQ(first.messages, QStringList{kNotice});
  EXPECT_EQ(ReadFile(drive.Path("EU2.backup.exe")), original);
  const QByteArray patched = ReadFile(drive.Path("EU2.exe"));
  EXPECT_NE(patched, original);

  Recorder second;
  EXPECT_EQ(ApplySettingsFile(files, Settings("T\r\nAllowMerchants;naval;7\r\n"), false, second)
                .status()
                .kind,
            Kind::kDone);
  EXPECT_TRUE(second.messages.isEmpty());
  EXPECT_EQ(ReadFile(drive.Path("EU2.backup.exe")), original);
  EXPECT_NE(ReadFile(drive.Path("EU2.exe")), patched);
  EXPECT_EQ(Files(), QStringList({"EU2.backup.exe", "EU2.exe"}));

  Recorder restore;
  EXPECT_EQ(RestoreGame(files, restore).kind, Kind::kDone);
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
    ASSERT_EQ(RunStartUp(state, drive.Folder(), ResolveGame(drive.Folder()), recorder).kind,
              Kind::kDone);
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
  ASSERT_TRUE(WriteFile(drive.Path("copy.tmp"), "copy"));
  // A lock of a folder that does not exist is held by nobody.
  const FolderLock unheld(drive.Path("no such folder"));
  ASSERT_FALSE(unheld.Held());
  EXPECT_EQ(platform::HardLink(drive.Path("copy.tmp"), drive.Path("backup.exe")).kind,
            Kind::kFailed);
  const Status unlocked =
      platform::RenameWithoutReplacing(drive.Path("copy.tmp"), drive.Path("backup.exe"), unheld);
  EXPECT_EQ(unlocked.kind, Kind::kFailed);
  EXPECT_EQ(Files(), QStringList({"EU2.exe", "copy.tmp"}));

  const FolderLock lock(drive.Folder());
  ASSERT_TRUE(WriteFile(drive.Path("backup.exe"), "the first backup"));
  const Status onto =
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

// Through FUSE a FAT drive gives each letter case of a folder an inode of its
// own: every spelling must still be one game, under one lock and one guard,
// so that two applies at once through two spellings both keep their change.
TEST_F(FatDriveTest, EveryLetterCaseOfAFolderIsOneGameUnderOneLock) {
  ASSERT_TRUE(QDir(drive.Folder()).mkdir("Game"));
  ASSERT_TRUE(WriteFile(drive.Path("Game/EU2.exe"), original));
  const GameFiles game = ResolveGame(drive.Path("Game"));
  EXPECT_EQ(game.folder, drive.Path("Game"));
  for (const char* spelling : {"GAME", "game/eu2.exe", "gAmE/EU2.EXE"}) {
    SCOPED_TRACE(spelling);
    const GameFiles files = ResolveGame(drive.Path(spelling));
    EXPECT_EQ(files.exe, game.exe);
    EXPECT_EQ(files.folder, game.folder);
    EXPECT_EQ(files.backup, game.backup);
  }
  // Export's guard: the game through another letter case is the game.
  EXPECT_TRUE(GameFileWrittenBy(game, drive.Path("GAME/EU2.exe")));
  EXPECT_TRUE(GameFileWrittenBy(ResolveGame(drive.Path("GAME")), drive.Path("Game/eu2.exe")));

  {
    // One spelling's lock keeps an apply through another from going on.
    const FolderLock held(ResolveGame(drive.Path("game")).folder);
    ASSERT_TRUE(held.Held());
    Recorder busy;
    LockWait noWait;
    noWait.limit = std::chrono::milliseconds(0);
    EXPECT_EQ(ApplySettingsFile(ResolveGame(drive.Path("GAME")),
                                Settings("T\r\nAllowMerchants;infra;6\r\n"), false, busy, noWait)
                  .status()
                  .kind,
              Kind::kGameBusy);
    EXPECT_EQ(ReadFile(drive.Path("Game/EU2.exe")), original);
  }

  // Two applies at once, each through its own spelling, each with its change.
  const QString merchants = elsewhere.path() + "/merchants.ksr";
  const QString artillery = elsewhere.path() + "/artillery.ksr";
  ASSERT_TRUE(WriteFile(merchants, "T\r\nAllowMerchants;infra;6\r\n"));
  ASSERT_TRUE(WriteFile(artillery, "T\r\nAllowArtillery;naval;9\r\n"));
  Status first(Kind::kCannotWrite);
  Status second(Kind::kCannotWrite);
  {
    std::jthread one([&] {
      Recorder recorder;
      first =
          ApplySettingsFile(ResolveGame(drive.Path("Game")), merchants, false, recorder).status();
    });
    std::jthread other([&] {
      Recorder recorder;
      second =
          ApplySettingsFile(ResolveGame(drive.Path("GAME")), artillery, false, recorder).status();
    });
  }
  EXPECT_EQ(first.kind, Kind::kDone);
  EXPECT_EQ(second.kind, Kind::kDone);
  const Result<EditState> patched = OpenGameImage(drive.Path("Game/EU2.exe"));
  ASSERT_TRUE(patched) << WindowText(patched.status()).toStdString();
  EXPECT_EQ(patched->Effects[21].Field, kInfra);
  EXPECT_EQ(patched->Effects[0].Field, kNaval);
  EXPECT_EQ(ReadFile(drive.Path("Game/EU2.backup.exe")), original);
}

}  // namespace
}  // namespace orvandel
