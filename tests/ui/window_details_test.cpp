// What a failure's box tells under the window's own text: the true path, the
// system's reason, and what helps.
#include <gtest/gtest.h>

#include <QDir>

#include "core/window_text.h"
#include "qt_printers.h"

namespace orvandel {
namespace {

using Kind = Failure::Kind;

TEST(WindowDetailsTest, TellTheTruePathTheReasonAndWhatHelps) {
  const QString exe = "/home/Me/Game Dir/EU2.exe";
  const QString file = "File: " + QDir::toNativeSeparators(exe);
  struct Case {
    Failure failure;
    QString details;
  };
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
      {Failure(Kind::kCannotCreate, exe, "Zugriff verweigert").Because(Cause::kNoAccess),
       file + "\nReason: Zugriff verweigert\nThis folder is read-only for you: its owner or the "
              "administrator can let you write it."},
      {Failure(Kind::kCannotWrite, exe, "Espace insuffisant sur le disque")
           .Because(Cause::kDriveFull),
       file + "\nReason: Espace insuffisant sur le disque\nThe drive is full: make room on it, "
              "then try again."},
      {Failure(Kind::kCannotWrite, exe, "Schreibgeschützt").Because(Cause::kReadOnlyDrive),
       file + "\nReason: Schreibgeschützt\nThe drive is read-only: put the game on a drive that "
              "can be written."},
      // A failure with nothing behind it has no details: its box stays as it was.
      {{Kind::kNoCheckSites, {}, {}}, "Reason: none of the game's check sites was found in it"},
      {{Kind::kLayoutUnknown, {}, {}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowDetails(c.failure), c.details) << WindowText(c.failure).toStdString();
  }
}

}  // namespace
}  // namespace orvandel
