// "Back up this game": a backup that is no copy of the game is kept under a
// name of its own, and the backup becomes a copy of the game.
#include "app/back_up_game.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/original_game.h"
#include "app/start_up.h"
#include "crash_states.h"
#include "image_builder.h"
#include "recorder.h"
#include "ui/window_text.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::CrashState;
using testing::Holds;
using testing::kAbsent;
using testing::PowerCuts;
using testing::ReadFile;
using testing::Recorder;
using testing::WithSite;
using testing::WriteFile;

// %1 stands for the name the old backup is kept under. The recorder puts the kind of message
// before its text.
const QString kMade =
    "Information: The old EU2.backup.exe is kept as %1, and EU2.backup.exe is now a copy of this "
    "game.";

// A game after an update: its backup is the older game, of another size.
class BackUpGameTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeGame(dir.path()); }
  // Moves the fixture to another folder: Path and Names follow `folder`, so one test can set up
  // several separate games.
  void MakeGame(const QString& in) {
    folder = in;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), game));
    ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), older));
  }
  QString Path(const QString& name) const { return folder + "/" + name; }
  // As the window backs the game up: its failures and what it did in its words.
  Status BackUp(const GameFiles& files) {
    // Failures reach the recorder through these words while the backup runs. Success is told
    // afterwards from the returned status, because the text depends on whether anything was done.
    BackUpWords words(files.exeName, files.backupName, recorder);
    const Status backedUp = BackUpGame(files, words);
    if (backedUp.Ok()) recorder.Information(words.DoneText(backedUp));
    return backedUp;
  }
  // Folders are listed as well, since a folder can also occupy a name for a kept backup.
  QStringList Names() const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }

  const QByteArray game = BuildImage(WithSite(testing::RealisticPlan(), 3, kNaval, 12));
  // The different size is what makes this another game: a change of settings rewrites bytes in
  // place and never alters the length.
  const QByteArray older = BuildImage(testing::RealisticPlan(false, 1'200'000));
  QTemporaryDir dir;
  QString folder;
  Recorder recorder;
};

// Names are tried from 1 upwards, and a folder blocks a name just as a file does: with
// EU2.backup-1.exe a file and EU2.backup-2.exe a folder, the old backup becomes EU2.backup-3.exe.
TEST_F(BackUpGameTest, TheOldBackupIsKeptUnderTheFirstFreeNameAndTheBackupBecomesACopy) {
  const QByteArray taken = "someone else's";
  struct Case {
    const char* what;
    QStringList takenFiles;
    QString takenFolder;
    QString kept;
  };
  const Case cases[] = {
      {"no name taken", {}, {}, "EU2.backup-1.exe"},
      {"the first taken", {"EU2.backup-1.exe"}, {}, "EU2.backup-2.exe"},
      {"a file and a folder taken", {"EU2.backup-1.exe"}, "EU2.backup-2.exe", "EU2.backup-3.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's index names its folder (0, 1, 2), so a backup kept by one case takes no name from
    // the next.
    MakeGame(dir.path() + "/" + QString::number(&c - cases));
    for (const QString& name : c.takenFiles) ASSERT_TRUE(WriteFile(Path(name), taken));
    if (!c.takenFolder.isEmpty()) {
      ASSERT_TRUE(QDir(folder).mkdir(c.takenFolder));
    }
    recorder.messages.clear();

    const GameFiles files = ResolveGame(folder);
    EXPECT_EQ(BackUp(files).kind, Status::Kind::kDone);
    EXPECT_EQ(recorder.messages, QStringList{kMade.arg(c.kept)});
    EXPECT_EQ(ReadFile(Path(c.kept)), older);
    EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), game);
    EXPECT_EQ(ReadFile(Path("EU2.exe")), game);
    for (const QString& name : c.takenFiles) EXPECT_EQ(ReadFile(Path(name)), taken);
    if (!c.takenFolder.isEmpty()) {
      EXPECT_TRUE(QFileInfo(Path(c.takenFolder)).isDir());
    }
    // Nothing else is left in the folder.
    QStringList expected = c.takenFiles + QStringList{"EU2.backup.exe", "EU2.exe", c.kept};
    if (!c.takenFolder.isEmpty()) expected << c.takenFolder;
    expected.sort();
    EXPECT_EQ(Names(), expected);

    // The backup is the game's now: the window's marks and restore use it.
    EditState state;
    // The start-up fills the state that the examination of the backup needs.
    ASSERT_TRUE(RunStartUp(state, folder, files, recorder).IsDone());
    const BackupOfGame backup = ExamineBackupOfGame(state, files);
    EXPECT_FALSE(backup.whyNoCopy);
    ASSERT_TRUE(backup.original);
    EXPECT_FALSE(backup.original->differsFromGameOnDisk);
  }
}

// The cases share one folder that is not set up again between them, so each also relies on the one
// before having put everything back.
TEST_F(BackUpGameTest, AFailureGivesTheOldBackupItsNameBack) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  using Call = testing::SystemFault::Call;
  const QString backup = QDir::toNativeSeparators(Path("EU2.backup.exe"));
  const struct {
    const char* what;
    testing::SystemFault fault;
    QString cause;
  } cases[] = {
      {"the copy cannot be written",
       {Call::kWrite, "EU2.backup.exe", ENOSPC},
       "cannot make the backup \"" + backup + "\": No space left on device"},
      {"the copy cannot be synced",
       {Call::kSyncFile, "EU2.backup.exe"},
       "cannot make the backup \"" + backup + "\": Input/output error"},
      {"the folder cannot be synced once the old backup is aside",
       {Call::kSyncFolder},
       "cannot sync the folder \"" + QDir::toNativeSeparators(dir.path()) +
           "\": Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.messages.clear();
    // Cleared along with the messages, because value(0) below must be this case's details. With no
    // details it yields an empty string, and the check fails instead of reading past the end.
    recorder.details.clear();
    {
      testing::SystemRecording system(dir.path());
      system.Refuse(c.fault);
      const Status::Kind kind = BackUp(ResolveGame(dir.path())).kind;
      // A folder that cannot be synced keeps its own kind of failure, though the message begins
      // with the same words as for a copy that cannot be made.
      EXPECT_EQ(kind, c.fault.call == Call::kSyncFolder ? Status::Kind::kCannotSyncFolder
                                                        : Status::Kind::kBackupNotMade);
      // Shows that the backup really reached the refused call, so the failure is the one the case
      // is about.
      EXPECT_TRUE(system.AllRefused());
    }
    EXPECT_EQ(
        recorder.messages,
        QStringList{"Error: EU2.exe is not backed up, and EU2.backup.exe is kept as it was: " +
                    c.cause});
    // The backup's own failure tells its true path in the box as well.
    if (c.fault.call != Call::kSyncFolder) {
      EXPECT_TRUE(recorder.details.value(0).startsWith("File: " + backup))
          << recorder.details.value(0).toStdString();
    }
    EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), older);
    EXPECT_EQ(ReadFile(Path("EU2.exe")), game);
    // Neither a numbered name nor an unfinished copy may remain after the old backup has its name
    // back.
    EXPECT_EQ(Names(), (QStringList{"EU2.backup.exe", "EU2.exe"}));
  }
}

TEST_F(BackUpGameTest, ABackupThatIsACopyAlreadyOrMissingGetsNoOldName) {
  // Same game, but site 3 has other settings than the game on disk. It still counts as a copy, so
  // it must stay byte for byte and not be refreshed.
  const QByteArray copy = BuildImage(testing::RealisticPlan());  // other settings only
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), copy));
  EXPECT_EQ(BackUp(ResolveGame(dir.path())).kind, Status::Kind::kAlreadyDone);
  EXPECT_EQ(recorder.messages,
            QStringList{"Information: EU2.backup.exe is a copy of this game already: nothing was "
                        "changed."});
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), copy);

  recorder.messages.clear();
  // With no backup there is nothing to set aside: the message names no kept file, and no numbered
  // name appears in the folder.
  ASSERT_TRUE(QFile::remove(Path("EU2.backup.exe")));
  EXPECT_EQ(BackUp(ResolveGame(dir.path())).kind, Status::Kind::kDone);
  EXPECT_EQ(recorder.messages,
            QStringList{"Information: EU2.backup.exe is now a copy of this game."});
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), game);
  EXPECT_EQ(Names(), (QStringList{"EU2.backup.exe", "EU2.exe"}));
}

// The number goes right after "backup", before an extension that follows it: 12 turns
// Game.v2.backup.bin into Game.v2.backup-12.bin. In Game.backup nothing follows, so the number
// ends the name.
TEST_F(BackUpGameTest, KeptNamesKeepTheBackupsExtension) {
  EXPECT_EQ(KeptBackupName("EU2.backup.exe", 1), "EU2.backup-1.exe");
  EXPECT_EQ(KeptBackupName("Game.v2.backup.bin", 12), "Game.v2.backup-12.bin");
  EXPECT_EQ(KeptBackupName("Game.backup", 2), "Game.backup-2");
}

// At any moment a power cut leaves the old backup under one of its two names,
// and the game as it was; once success is told, both backups are on the disk.
// Without the folder syncs, the new backup's name could reach the disk alone.
TEST_F(BackUpGameTest, APowerCutNeverLosesTheOldBackup) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  std::vector<testing::DiskStep> steps;
  {
    const testing::SystemRecording system(dir.path());
    ASSERT_EQ(BackUp(ResolveGame(dir.path())).kind, Status::Kind::kDone);
    // Taken while the recording still exists; the power cuts are then worked out from this list
    // without touching the disk again.
    steps = system.Steps();
  }
  // The folder before the first step, from which each state after a power cut is built up.
  const std::map<QString, QByteArray> before{{"EU2.exe", game}, {"EU2.backup.exe", older}};
  // Changes to the folder's names are tried both reaching the disk in the order they were made and
  // in any order.
  for (const testing::EntryOrder order : {testing::EntryOrder::kKept, testing::EntryOrder::kAny}) {
    SCOPED_TRACE(order == testing::EntryOrder::kKept ? "in order" : "any order");
    const PowerCuts cuts(before, steps);
    for (const CrashState& state : cuts.Anywhere(order)) {
      EXPECT_TRUE(Holds(state, "EU2.exe", {game}));
      // Absent is allowed, for the moment between setting the old backup aside and the new one
      // getting its name. A partly written copy is not.
      EXPECT_TRUE(Holds(state, "EU2.backup.exe", {kAbsent, older, game}));
      EXPECT_TRUE(Holds(state, "EU2.backup-1.exe", {kAbsent, older}));
      // The two checks above would each accept an absent file, so together they would let the old
      // backup vanish. This one demands it under at least one name.
      EXPECT_TRUE(Holds(state, "EU2.backup.exe", {older}) ||
                  Holds(state, "EU2.backup-1.exe", {older}))
          << state.Describe().toStdString();
    }
    // After the last step nothing may still be pending: both names must hold their final contents,
    // whatever the order.
    for (const CrashState& state : cuts.AfterLastStep(order)) {
      EXPECT_TRUE(Holds(state, "EU2.backup.exe", {game}));
      EXPECT_TRUE(Holds(state, "EU2.backup-1.exe", {older}));
    }
  }
  // The counter-check: with the folder syncs taken out of the same steps, some state must lose the
  // old backup. Otherwise the checks above would pass whether or not the syncs were made.
  const PowerCuts unsynced(before, testing::Without(steps, testing::DiskStep::Kind::kFolderSynced));
  EXPECT_TRUE(testing::FindState(unsynced.Anywhere(testing::EntryOrder::kAny),
                                 [&](const CrashState& state) {
                                   // Lost means that neither name holds the old content, for
                                   // instance when the new backup's name is on the disk but the
                                   // numbered one is not.
                                   return !Holds(state, "EU2.backup.exe", {older}) &&
                                          !Holds(state, "EU2.backup-1.exe", {older});
                                 }))
      << "the folder syncs are what keep the old backup";
}

}  // namespace
}  // namespace orvandel
