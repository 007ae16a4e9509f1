// The original game that the backup keeps: what the window marks against and
// restores from.
#include "app/original_game.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/apply.h"
#include "app/start_up.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::ImagePlan;
using testing::ReadFile;
using testing::Recorder;
using testing::WithSite;
using testing::WriteFile;

// The xor changes the byte whatever it held and leaves the size alone, so the result differs from
// its source in exactly one byte. The tests count on that byte lying outside the check sites,
// where a single difference is enough for a backup to be no copy of the game.
QByteArray OneByteChangedOutsideTheSites(QByteArray image) {
  image[100] = static_cast<char>(image[100] ^ 1);
  return image;
}

// A game whose site 3 is naval 12 where its backup has infra 7.
class OriginalGameTest : public ::testing::Test {
 protected:
  // Both files have to be there before RunStartUp, which fills state from the game on disk. A
  // failed ASSERT in here ends only this helper, not the test that called it.
  void Start(const QByteArray& backupBytes) {
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), game));
    ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), backupBytes));
    ASSERT_TRUE(RunStartUp(state, dir.path(), ResolveGame(dir.path()), recorder).IsDone());
  }
  QString Path(const QString& name) const { return dir.path() + "/" + name; }
  // Messages name a file in this form: quoted, with the separators of the platform.
  QString Shown(const QString& name) const {
    return "\"" + QDir::toNativeSeparators(Path(name)) + "\"";
  }

  // The order of these three matters: members are initialised as declared, and both images are
  // built from originalPlan. Site 3 alone sets them apart, infra 7 in original against naval 12 in
  // game.
  const ImagePlan originalPlan = WithSite(testing::RealisticPlan(), 3, kInfra, 7);
  const QByteArray original = BuildImage(originalPlan);
  const QByteArray game = BuildImage(WithSite(originalPlan, 3, kNaval, 12));
  QTemporaryDir dir;
  EditState state;
  Recorder recorder;
};

TEST_F(OriginalGameTest,
       ABackupThatIsACopyGivesTheOriginalSettingsAndWhetherARestoreChangesAnything) {
  Start(original);
  // Called without a third argument, this reads the game on disk as well as the backup. The
  // effects found are the backup's, hence infra 7 below while state still has naval 12.
  std::optional<OriginalGame> found = FindOriginalGame(state, ResolveGame(state.ExeDir));
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->differsFromGameOnDisk);
  EXPECT_EQ(found->effects[3].Field, kInfra);
  EXPECT_EQ(found->effects[3].Level, 7);
  EXPECT_EQ(OriginalSettingText(found->effects[3]), "Original game: infra 7");
  EXPECT_TRUE(DiffersFromOriginal(state.Effects[3], found->effects[3]));
  // The two plans differ in site 3 alone, so a difference reported for another effect would be a
  // false mark.
  for (int k = 0; k < kEffectCount; ++k) {
    if (k != 3) {
      EXPECT_FALSE(DiffersFromOriginal(state.Effects[k], found->effects[k])) << k;
    }
  }

  // With the game's own bytes as backup there still is an original, but restoring it would change
  // nothing.
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), game));
  found = FindOriginalGame(state, ResolveGame(state.ExeDir));
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->differsFromGameOnDisk);

  // No copy of this game, or none at all: no original to show.
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), OneByteChangedOutsideTheSites(original)));
  EXPECT_FALSE(FindOriginalGame(state, ResolveGame(state.ExeDir)));
  ASSERT_TRUE(QFile::remove(Path("EU2.backup.exe")));
  EXPECT_FALSE(FindOriginalGame(state, ResolveGame(state.ExeDir)));
}

TEST_F(OriginalGameTest, ARestoreIsOfferedByTheGameOnDiskWhileTheMarksKeepToTheWindowsGame) {
  Start(original);
  struct Case {
    const char* what;
    std::optional<QByteArray> onDisk;  // nothing: the game is gone
    bool restoreChangesIt;
  };
  // Only the file on disk varies; state keeps the game with naval 12 throughout. The flag is false
  // where the disk already holds the original, and also where the game there differs from the
  // backup outside the check sites. A missing game counts as different.
  const Case cases[] = {
      {"as the window read it", game, true},
      {"changed by another program's apply", BuildImage(WithSite(originalPlan, 3, kTrade, 2)),
       true},
      {"restored by another program", original, false},
      {"no copy of the backup", OneByteChangedOutsideTheSites(original), false},
      {"deleted", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed first in every case, so that the one without bytes to write really finds no game.
    QFile::remove(Path("EU2.exe"));
    if (c.onDisk) {
      ASSERT_TRUE(WriteFile(Path("EU2.exe"), *c.onDisk));
    }
    const std::optional<OriginalGame> found = FindOriginalGame(state, ResolveGame(state.ExeDir));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->differsFromGameOnDisk, c.restoreChangesIt);
    EXPECT_EQ(OriginalSettingText(found->effects[3]), "Original game: infra 7");
    // At the start-up, which has just read the game, nothing but the backup
    // is read, and the answer is the same.
    if (c.onDisk == game) {
      // kJustNow fits only while the disk holds the very bytes that state was read from, which is
      // so in the first case alone. An empty onDisk compares unequal to game, so the deleted case
      // does not get here.
      const std::optional<OriginalGame> atStartUp =
          FindOriginalGame(state, ResolveGame(state.ExeDir), GameRead::kJustNow);
      ASSERT_TRUE(atStartUp);
      EXPECT_EQ(atStartUp->differsFromGameOnDisk, c.restoreChangesIt);
      EXPECT_EQ(atStartUp->effects, found->effects);
    }
  }
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(OriginalGameTest, ARestoreTakesTheRestoredBytesAsReadSoThatALaterApplyWritesOverThem) {
  Start(original);
  // The restore has to move the file and state together: the image and the effects become the
  // backup's, while ExeDir and Started survive, so the same state can go straight on to an apply.
  ASSERT_TRUE(RestoreOriginalGame(state, ResolveGame(state.ExeDir), recorder).Ok());
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(state.Image, original);
  EXPECT_EQ(state.Effects[3].Field, kInfra);
  EXPECT_EQ(state.Effects[3].Level, 7);
  EXPECT_EQ(state.ExeDir, dir.path());
  EXPECT_TRUE(state.Started);
  EXPECT_FALSE(FindOriginalGame(state, ResolveGame(state.ExeDir))->differsFromGameOnDisk);

  // Checked against the bytes read at start-up, this apply would be refused.
  state.Effects[3].Level = 9;
  ASSERT_TRUE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(originalPlan, 3, kInfra, 9)));
}

TEST_F(OriginalGameTest, ARestoreRefusedLeavesTheGameAndTheStateAsTheyWereAndSaysWhy) {
  Start(original);
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), OneByteChangedOutsideTheSites(original)));
  const EditState before = state;
  EXPECT_FALSE(RestoreOriginalGame(state, ResolveGame(state.ExeDir), recorder).Ok());
  // Site 3 differs between the two files as well, but it is a check site and is not counted. The
  // one byte told here is the flipped byte 100.
  EXPECT_EQ(recorder.messages,
            QStringList{
                "Error: EU2.exe was not restored and is unchanged: " + Shown("EU2.backup.exe") +
                " is no copy of " + Shown("EU2.exe") + ": 1 byte differs outside the check sites"});
  EXPECT_EQ(ReadFile(Path("EU2.exe")), game);
  EXPECT_EQ(state.Image, before.Image);
  EXPECT_EQ(state.Effects, before.Effects);
  EXPECT_EQ(state.SiteBytesAsRead, before.SiteBytesAsRead);
}

TEST_F(OriginalGameTest, ARestoreThatCannotWriteTellsThePathAndTheReasonBehindItsText) {
  Start(original);
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), QFile::ReadOwner | QFile::ReadUser));
  EXPECT_FALSE(RestoreOriginalGame(state, ResolveGame(state.ExeDir), recorder).Ok());
  // Made writable again before the first ASSERT that looks at the outcome: a failure there leaves
  // the test at once, and Windows does not delete a read-only file with its folder.
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_EQ(recorder.details.size(), 1) << recorder.messages.join('\n').toStdString();
  EXPECT_TRUE(
      recorder.messages.front().startsWith("Error: EU2.exe was not restored and is "
                                           "unchanged: cannot write "));
  // The message itself stays short; the path, the system's reason and the advice travel in the
  // details, one entry for the one message.
  EXPECT_EQ(recorder.details.front(),
            "File: " + QDir::toNativeSeparators(Path("EU2.exe")) +
                "\nReason: Permission denied (the file is read-only)\nThe file is marked "
                "read-only: clear that mark in its properties, then try again.");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), game);
}

}  // namespace
}  // namespace orvandel
