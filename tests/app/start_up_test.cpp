/*
 * Runs the start-up on real files in a temporary folder and checks what it leaves in three places:
 * the messages given to the recorder, the files on the disk and the fields of the edit state. Each
 * test writes a generated EU2.exe, changed only where its case needs it, and passes the folder
 * with its resolved game files to RunStartUp. A state that has completed a start-up is refused a
 * second one, so a test that starts again takes a new EditState.
 */
#include "app/start_up.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "image/scanner.h"
#include "image_builder.h"
#include "recorder.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::ImagePlan;
using testing::ReadFile;
using testing::Recorder;
using testing::WriteFile;

// The recorder puts the kind of a message in front of its text, so comparing with this whole
// string also proves that the notice was not reported as an error.
const QString kBackupNotice = "Information: Original EU2.exe is copied to EU2.backup.exe";

// GoogleTest builds a new fixture for each test, so the folder, state and recorder start fresh
// there. Within one test, repeated calls to Run share all three.
class StartUpTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.path() + "/" + name; }
  // Hidden files and folders are left out. The order is by character code, so capitals come first:
  // "EU2.exe" stands before "eu2.BACKUP.exe".
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
  // With `fault` refused once by the system, where one is given.
  bool Run(std::optional<testing::SystemFault> fault = {}) {
    // The recording lives only as long as this call, so a fault given to one run cannot reach the
    // next.
    testing::SystemRecording system(dir.path());
    if (fault) system.Refuse(*fault);
    const bool started = RunStartUp(state, dir.path(), ResolveGame(dir.path()), recorder).IsDone();
    if (fault) {
      // Without this check a test could pass although the start-up never made the call that was to
      // be refused.
      EXPECT_TRUE(system.AllRefused());
    }
    return started;
  }

  QTemporaryDir dir;
  EditState state;
  Recorder recorder;
};

TEST_F(StartUpTest, FirstRunScansAndMakesTheBackupAfterItsNotice) {
  const ImagePlan plan = testing::RealisticPlan();
  const QByteArray image = BuildImage(plan);
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), image));
  ASSERT_TRUE(Run());
  EXPECT_EQ(recorder.messages, QStringList{kBackupNotice});
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), image);
  EXPECT_EQ(state.ExeDir, dir.path());
  EXPECT_EQ(state.Image, image);
  EXPECT_EQ(state.ImageSize, image.size());
  // The generator knows where it put site 25, so the position found by the scan is checked against
  // the plan rather than a fixed number.
  EXPECT_EQ(state.Effects[25].SitePos, testing::SitePosition(plan, 25));
  EXPECT_TRUE(state.Started);

  // The sequence runs once per run.
  EXPECT_FALSE(Run());
  // Still one message: the refused second call adds neither a notice nor an error.
  EXPECT_EQ(recorder.messages.size(), 1);

  // The next run finds the backup and shows nothing.
  EditState next;
  Recorder quiet;
  ASSERT_TRUE(RunStartUp(next, dir.path(), ResolveGame(dir.path()), quiet).IsDone());
  EXPECT_TRUE(quiet.messages.isEmpty());
}

TEST_F(StartUpTest, AnExistingBackupInAnyLetterCaseIsNeverReplaced) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), BuildImage(ImagePlan{})));
  ASSERT_TRUE(WriteFile(Path("eu2.BACKUP.exe"), ""));
  ASSERT_TRUE(Run());
  EXPECT_TRUE(recorder.messages.isEmpty());
  // Where letter case counts in file names, a wrongly made backup would appear here as a third
  // file; where it does not, the content check below would show the overwriting.
  EXPECT_EQ(Files(), QStringList({"EU2.exe", "eu2.BACKUP.exe"}));
  EXPECT_EQ(ReadFile(Path("eu2.BACKUP.exe")), "");
}

TEST_F(StartUpTest, FailuresBeforeTheBackupEndTheProgramWithOneMessage) {
  ImagePlan noSites;
  noSites.siteCount = 0;
  ImagePlan tooSmall;
  // One byte below the smallest size that passes.
  tooSmall.size = 999'999;
  const struct {
    const char* what;
    // Without a value no EU2.exe is written at all, which is the missing case.
    std::optional<QByteArray> image;
    QString message;
  } cases[] = {
      {"missing", std::nullopt,
       "Error: File: \"" + testing::ShownPath(Path("eu2.exe")) + "\"does not exist!"},
      {"too small", BuildImage(tooSmall), "Error: EU2.exe does not match!"},
      {"no sites", BuildImage(noSites),
       QString("Error: ") + "EU2.exe does not match (only version 1.05 or later is supported)"},
  };
  for (const auto& c : cases) {
    // The cases share one folder, so the game of the case before must go first.
    QFile::remove(Path("EU2.exe"));
    if (c.image) {
      ASSERT_TRUE(WriteFile(Path("EU2.exe"), *c.image));
    }
    EditState fresh;
    Recorder r;
    EXPECT_FALSE(RunStartUp(fresh, dir.path(), ResolveGame(dir.path()), r).IsDone()) << c.what;
    EXPECT_EQ(r.messages, QStringList{c.message}) << c.what;
    // All three checks come before the copy, so a game that fails one must not get a backup.
    EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe"))) << c.what;
  }
}

// The lower limit itself is accepted: 1,000,000 bytes pass, while 999,999 fail in the tests around
// this one.
TEST_F(StartUpTest, ExactlyOneMillionBytesPass) {
  ImagePlan plan;
  plan.size = 1'000'000;
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), BuildImage(plan)));
  EXPECT_TRUE(Run());
}

// The order shows only because the image is too small: the start-up stops at the size check, so a
// file that is writable afterwards must have been changed before it.
TEST_F(StartUpTest, ClearsReadOnlyBeforeTheSizeCheck) {
  ImagePlan tooSmall;
  tooSmall.size = 999'999;
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), BuildImage(tooSmall)));
  // In Qt's values this is 0x4000 + 0x0040 + 0x1000 = 0x5040. The mask 0x7077 used below keeps the
  // owner, group and other bits and drops the 0x0700 ones, which Qt reports for the current user.
  const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ExeOwner;
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), readOnly));
  // Windows keeps no more than a read-only mark, which Qt shows as all or no write bits.
  const bool everyBitKept = (QFile::permissions(Path("EU2.exe")) & 0x7077) == readOnly;
  EXPECT_FALSE(Run());
  const QFile::Permissions after = QFile::permissions(Path("EU2.exe"));
  EXPECT_TRUE(after.testFlag(QFile::WriteOwner));
  if (everyBitKept) {
    // Exactly one bit is added, 0x5040 becoming 0x7040: the group gets no write permission and the
    // execute bit stays.
    EXPECT_EQ(after & 0x7077, readOnly | QFile::WriteOwner);
  }
  EXPECT_EQ(recorder.messages, QStringList{"Error: EU2.exe does not match!"});
}

TEST_F(StartUpTest, FindsTheGameExecutableWhateverTheCaseOfItsName) {
  ASSERT_TRUE(WriteFile(Path("eU2.ExE"), BuildImage(ImagePlan{})));
  // Read-only as well, so that clearing the mark must also work on the file's real spelling.
  ASSERT_TRUE(QFile::setPermissions(Path("eU2.ExE"), QFile::ReadOwner));
  ASSERT_TRUE(Run());
  EXPECT_TRUE(QFile::permissions(Path("eU2.ExE")).testFlag(QFile::WriteOwner));
  // The game keeps its own spelling, while the backup gets the fixed name.
  EXPECT_EQ(Files(), QStringList({"EU2.backup.exe", "eU2.ExE"}));
}

TEST_F(StartUpTest, FailedBackupEndsTheProgramAndLeavesNoBackup) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  const QByteArray image = BuildImage(ImagePlan{});
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), image));
  const QString shown = testing::ShownPath(Path("EU2.backup.exe"));
  // The notice stands first although the copy then fails, which proves that it is shown before the
  // backup is written.
  const QStringList expected{kBackupNotice,
                             "Error: Cannot create backup file: \"" + shown + "\" !"};

  EXPECT_FALSE(
      Run(testing::SystemFault{testing::SystemFault::Call::kWrite, "EU2.backup.exe", ENOSPC}));
  EXPECT_EQ(recorder.messages, expected);
  // A backup begun and not completed must be gone, or the next run would take it for a real one
  // and never make another.
  EXPECT_EQ(Files(), QStringList{"EU2.exe"});

  // A real failure: a folder of the backup's name is no backup and cannot be replaced.
  ASSERT_TRUE(QDir(dir.path()).mkdir("EU2.backup.exe"));
  EditState fresh;
  Recorder r;
  EXPECT_FALSE(RunStartUp(fresh, dir.path(), ResolveGame(dir.path()), r).IsDone());
  EXPECT_EQ(r.messages, expected);
  // The folder is not listed because Files() names files only; a leftover temporary file would be.
  EXPECT_EQ(Files(), QStringList{"EU2.exe"});
  EXPECT_EQ(ReadFile(Path("EU2.exe")), image);
}

TEST_F(StartUpTest, ReadFailuresOfTheGameExecutableEndTheProgram) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), BuildImage(ImagePlan{})));
  EXPECT_FALSE(Run(
      testing::SystemFault{testing::SystemFault::Call::kRead, "EU2.exe", EIO, /*partly=*/true}));
  EXPECT_EQ(recorder.messages, QStringList{"Error: Cannot read whole content of file: \"" +
                                           testing::ShownPath(Path("EU2.exe")) + "\" !"});
  // The game is read before it is copied, so a failed read leaves no backup.
  EXPECT_EQ(Files(), QStringList{"EU2.exe"});
}

}  // namespace
}  // namespace orvandel

namespace orvandel {
namespace {

// A game whose sites all test land tells no layout; its backup may, when it is
// a copy of this game.
TEST_F(StartUpTest, AnAllLandGameTakesItsLayoutFromABackupThatIsACopy) {
  // Site 4 is the one place where the game and its original differ: naval in the original, land in
  // the game.
  ImagePlan original;
  original.sites[4].offset = testing::OffsetByte(kNaval, true);
  ImagePlan allLand = original;
  allLand.sites[4].offset = testing::OffsetByte(kLand, true);
  ImagePlan otherVersion = original;
  // Its sites equal the original's, so only the extra byte of size shows that it is no copy of
  // this game.
  otherVersion.size += 1;

  const struct {
    const char* name;
    // No value means no file, whereas an empty array still writes a file of no bytes, which counts
    // as an existing backup.
    std::optional<QByteArray> backup;
    bool known;
  } cases[] = {
      {"no backup", std::nullopt, false},
      {"a copy", BuildImage(original), true},
      {"another version", BuildImage(otherVersion), false},
      {"an empty file", QByteArray(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own folder, since the first one's run leaves a backup that the next
    // would find.
    QTemporaryDir folder;
    ASSERT_TRUE(WriteFile(folder.path() + "/EU2.exe", BuildImage(allLand)));
    if (c.backup) {
      ASSERT_TRUE(WriteFile(folder.path() + "/EU2.backup.exe", *c.backup));
    }
    EditState game;
    Recorder shown;
    // An unknown layout is no failure: the start-up succeeds in all four cases.
    ASSERT_TRUE(RunStartUp(game, folder.path(), ResolveGame(folder.path()), shown).IsDone());
    EXPECT_EQ(game.LayoutKnown, c.known);
    if (c.known) {
      EXPECT_TRUE(game.Layout24);
    }
    EXPECT_EQ(shown.messages.size(), c.backup ? 0 : 1);  // only the first run's notice
  }
}

}  // namespace
}  // namespace orvandel
