// What a failure's box tells under the window's own text: the true path, the
// system's reason, and what helps.
#include <gtest/gtest.h>

#include <QDir>

#include "qt_printers.h"
#include "recorder.h"
#include "ui/window_text.h"

namespace orvandel {
namespace {

using Kind = Status::Kind;
using testing::Recorder;

// Checks the words shown to the user for a failure or a finished backup by building Status values
// by hand and comparing whole strings. WindowDetails gives the lines under the main text,
// WindowText gives the main sentence, and BackUpWords either returns its sentence from DoneText or
// sends it through Fail to a Recorder. The first two tests walk tables of cases; the last reuses
// one Recorder, so the order of its Fail calls is part of what it checks. No file is touched: the
// paths serve only as text.
TEST(WindowDetailsTest, TellTheTruePathTheReasonAndWhatHelps) {
  const QString exe = "/home/Me/Game Dir/EU2.exe";
  // On Windows toNativeSeparators turns each slash into a backslash and elsewhere it leaves the
  // path alone, so the expected text is built with the same call rather than spelled out.
  const QString file = "File: " + QDir::toNativeSeparators(exe);
  struct Case {
    Status failure;
    QString details;
  };
  // The help depends on the reason as well as the kind: kCannotCreate leads to the read-only mark,
  // the read-only drive or the folder's rights. The kind counts too, since "Permission denied"
  // blames the folder for kBackupNotMade but speaks of reading for kCannotOpen. The fourth value
  // of a Status is a size, shown as "4096 bytes"; the fifth is a related path, shown on the
  // "Game:" line. With an empty path there is no "File:" line.
  const Case cases[] = {
      {{Kind::kMissing, exe}, file + "\nReason: there is no file of this name"},
      {{Kind::kWriteRefused, exe, "Operation not permitted (the file is immutable)"},
       file + "\nReason: Operation not permitted (the file is immutable)\nThe file is marked so "
              "that nobody may change it; the administrator can clear that mark (chattr -i -a)."},
      {{Kind::kCannotCreate, exe, "Permission denied (the file is read-only)"},
       file + "\nReason: Permission denied (the file is read-only)\nThe file is marked "
              "read-only: clear that mark in its properties, then try again."},
      {{Kind::kBackupNotMade, exe, "Permission denied"},
       file + "\nReason: Permission denied\nThis folder is read-only for you: its owner or the "
              "administrator can let you write it."},
      {{Kind::kCannotOpen, exe, "Permission denied"},
       file + "\nReason: Permission denied\nThis file or its folder is not readable for you."},
      {{Kind::kHeldOpen, exe, "Text file busy"},
       file + "\nReason: Text file busy\nClose the game first, then try again."},
      {{Kind::kCannotWrite, exe, "No space left on device"},
       file + "\nReason: No space left on device\nThe drive is full: make room on it, then try "
              "again."},
      {{Kind::kCannotCreate, exe, "Read-only file system"},
       file + "\nReason: Read-only file system\nThe drive is read-only: put the game on a drive "
              "that can be written."},
      {{Kind::kTooSmall, exe, {}, 4096},
       file + "\nReason: the file holds 4096 bytes; a supported game executable holds at least "
              "1,000,000"},
      {{Kind::kBackupNoCopy, "/home/Me/Game Dir/EU2.backup.exe", "2 bytes differ", 0, exe},
       "File: " + QDir::toNativeSeparators("/home/Me/Game Dir/EU2.backup.exe") +
           "\nGame: " + QDir::toNativeSeparators(exe) + "\nReason: 2 bytes differ"},
      // The system's words in another language: the help comes from its error code.
      {Status(Kind::kCannotCreate, exe, "Zugriff verweigert").Because(Cause::kNoAccess),
       file + "\nReason: Zugriff verweigert\nThis folder is read-only for you: its owner or the "
              "administrator can let you write it."},
      {Status(Kind::kCannotWrite, exe, "Espace insuffisant sur le disque")
           .Because(Cause::kDriveFull),
       file + "\nReason: Espace insuffisant sur le disque\nThe drive is full: make room on it, "
              "then try again."},
      {Status(Kind::kCannotWrite, exe, "Schreibgeschützt").Because(Cause::kReadOnlyDrive),
       file + "\nReason: Schreibgeschützt\nThe drive is read-only: put the game on a drive that "
              "can be written."},
      // A failure with nothing behind it has no details: its box stays as it was.
      {{Kind::kNoCheckSites, {}, {}}, "Reason: none of the game's check sites was found in it"},
      {{Kind::kLayoutUnknown, {}, {}}, ""},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, and the window's main text printed with it
    // tells which row failed.
    EXPECT_EQ(WindowDetails(c.failure), c.details) << WindowText(c.failure).toStdString();
  }
}

// A failure met while something was being done tells what became of it: a
// restore that left the game as it was, a save, a backup made or kept aside.
TEST(WindowTextTest, AFailureTellsWhatBecameOfWhatWasBeingDone) {
  const QString exe = "/games/EU2.exe";
  const QString kept = "/games/EU2.backup-1.exe";
  const QString saved = "/home/Me/campaign.ksr";
  // Held const and copied in the rows, so that During sets the task on a row's own Status.
  const Status noSpace(Kind::kCannotWrite, exe, "No space left on device");
  const Status unconfirmed(Kind::kChangedUnconfirmed, saved, "Input/output error");
  // The task picks the sentence, not the kind alone: kChangedUnconfirmed reads "EU2.exe is
  // changed" during a restore but "The settings are saved to" during a save.
  const struct {
    const char* what;
    Status failure;
    QString text;
  } cases[] = {
      {"a restore", Status(noSpace).During(Status::Task::kRestore),
       "EU2.exe was not restored and is unchanged: cannot write \"" +
           QDir::toNativeSeparators(exe) + "\": No space left on device"},
      {"a restore made but not confirmed",
       Status(Kind::kChangedUnconfirmed, exe, "Input/output error").During(Status::Task::kRestore),
       "EU2.exe is changed, but the system did not confirm that the change is on the disk: "
       "Input/output error"},
      {"a save",
       Status(Kind::kCannotCreate, saved, "Permission denied").During(Status::Task::kSave),
       "Cannot save the settings to \"" + QDir::toNativeSeparators(saved) +
           "\": Permission denied. Nothing was saved."},
      {"a save made but not confirmed", Status(unconfirmed).During(Status::Task::kSave),
       "The settings are saved to \"" + QDir::toNativeSeparators(saved) +
           "\", but the system did not confirm that they are on the disk: Input/output error"},
      {"a save as the game's backup",
       Status(Kind::kOutputTakenForBackup, saved, {}, 0, "/games/EU2.backup.exe")
           .During(Status::Task::kSave),
       "Settings are not saved as \"" + QDir::toNativeSeparators(saved) +
           "\": that name is the game's backup \"" +
           QDir::toNativeSeparators("/games/EU2.backup.exe") + "\". Choose another name."},
  };
  for (const auto& c : cases) {
    // Adds the row's name to a failure's report; it lasts for one turn of the loop.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WindowText(c.failure), c.text);
  }
}

// DoneText and Fail must tell the same story about the backup kept aside, whether the copy
// succeeded, was not confirmed or failed.
TEST(WindowTextTest, BackingUpTellsWhereTheOldBackupIsKept) {
  const QString folder = "/games/";
  Recorder recorder;
  BackUpWords words("EU2.exe", "Game.backup.exe", recorder);

  Status done(Kind::kDone, folder + "Game.backup.exe");
  EXPECT_EQ(words.DoneText(done), "Game.backup.exe is now a copy of this game.");
  // The related path alone adds the first half of the sentence: the same Status without it gave
  // just "is now a copy of this game."
  done.related = folder + "Game.backup-1.exe";
  EXPECT_EQ(words.DoneText(done),
            "The old Game.backup.exe is kept as Game.backup-1.exe, and Game.backup.exe is now a "
            "copy of this game.");
  EXPECT_EQ(words.DoneText(Status::AlreadyDone()),
            "Game.backup.exe is a copy of this game already: nothing was changed.");

  // The new backup is in place here, so the message keeps the whole success sentence and adds the
  // doubt about the disk, with the system's reason last.
  Status made(Kind::kBackupUnconfirmed, folder + "Game.backup.exe", "Input/output error");
  made.related = folder + "Game.backup-1.exe";
  words.Fail(made);
  // The old backup could not get its name back after the copy failed.
  const Status stuck(Kind::kCannotRename, folder + "Game.backup-1.exe", "Permission denied", 0,
                     folder + "Game.backup.exe");
  // Two failures end in one message: the first gives the path and "No space left on device", the
  // second gives the name the old backup still has and "Permission denied".
  words.Fail(Status(Kind::kBackupNotMade, folder + "Game.backup.exe", "No space left on device")
                 .ThenUndoFailed(stuck));
  // Comparing the whole list also proves that each Fail adds exactly one message and that the
  // DoneText calls above added none.
  EXPECT_EQ(recorder.messages,
            (QStringList{"Error: The old Game.backup.exe is kept as Game.backup-1.exe, and "
                         "Game.backup.exe is now a copy of this game, but the system did not "
                         "confirm that it is on the disk: Input/output error",
                         "Error: EU2.exe is not backed up: cannot make the backup \"" +
                             QDir::toNativeSeparators(folder + "Game.backup.exe") +
                             "\": No space left on device. The old Game.backup.exe is kept as "
                             "Game.backup-1.exe, since it cannot get its name back: Permission "
                             "denied"}));
}

}  // namespace
}  // namespace orvandel
