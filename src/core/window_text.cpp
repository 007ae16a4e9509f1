/*
 * Turns a Failure, or the outcome of a backup or a save, into the English text the window shows.
 * One failure has three views: WindowText gives the whole message, FailureCause a clause to stand
 * after a colon, and WindowDetails the lines with path, reason and advice. The advice follows the
 * failure's cause or, where that is unknown, phrases found in its reason. FailureCause and
 * RestoreFailureText fall back on WindowText, which calls neither of them. No state is kept, so
 * the functions may be called in any order.
 */
#include "core/window_text.h"

#include <QDir>
#include <QStringList>
#include <initializer_list>

#include "core/ascii.h"
#include "core/game_names.h"

namespace orvandel {
namespace {

// The window's fixed texts show paths with only A..Z lower-cased, with
// backslashes on Windows.
QString Lowered(const QString& path) {
  // For display only: where file names are case-sensitive, the lowered path may name another file
  // or none. On Windows, C:/Games/A.exe becomes "c:\games\a.exe", quotes included.
  return "\"" + LowerAscii(QDir::toNativeSeparators(path)) + "\"";
}

}  // namespace

// Groups the kinds by what was being tried, so several share one wording: a short read and a file
// that is missing both become "cannot read". The clause has no closing full stop, since it ends a
// longer sentence such as RestoreFailureText's.
QString FailureCause(const Failure& failure) {
  using Kind = Failure::Kind;
  // The colon belongs to the reason, so a failure without one leaves no loose ": " at the end.
  const QString because = failure.reason.isEmpty() ? QString() : ": " + failure.reason;
  switch (failure.kind) {
    case Kind::kMissing:
    case Kind::kCannotOpen:
    case Kind::kNoMemory:
    case Kind::kCannotRead:
    case Kind::kShortRead:
    case Kind::kSettingsMissing:
      return "cannot read " + Quoted(failure.path) + because;
    case Kind::kCannotCreate:
    case Kind::kWriteRefused:
    case Kind::kCannotWrite:
    case Kind::kShortWrite:
    case Kind::kHeldOpen:
      return "cannot write " + Quoted(failure.path) + because;
    case Kind::kBackupNotMade:
      return "cannot make the backup " + Quoted(failure.path) + because;
    case Kind::kTooSmall:
    case Kind::kNoCheckSites:
      // The reason is left out here; DetailReason has words for both kinds.
      return Quoted(failure.path) + " is no supported game executable";
    case Kind::kBackupNoCopy:
    case Kind::kRestoreNoCopy:
      return Quoted(failure.path) + " is no copy of " + Quoted(failure.related) + because;
    case Kind::kGameNotWritten:
    case Kind::kLayoutUnknown:
    case Kind::kChangedMeanwhile:
    case Kind::kSitesOverlap:
    case Kind::kGameBusy:
    case Kind::kCannotLock:
    case Kind::kChangedUnconfirmed:
    case Kind::kBackupUnconfirmed:
      // `because` is not added: where WindowText uses the reason for these kinds it has put it in
      // already, and it would appear twice.
      return WindowText(failure);
  }
  // Reached only by a value that no case lists; the switch has no default, so a compiler that
  // checks enum switches can point out a new kind.
  return WindowText(failure);
}

namespace {

// The reason in words where the system gave none.
QString DetailReason(const Failure& failure) {
  using Kind = Failure::Kind;
  // The system's own reason wins; the words below only fill the gap.
  if (!failure.reason.isEmpty()) return failure.reason;
  switch (failure.kind) {
    case Kind::kMissing:
    case Kind::kSettingsMissing:
      return "there is no file of this name";
    case Kind::kShortRead:
      return "the file ended before the size the system gave for it";
    case Kind::kShortWrite:
      return "the system took fewer bytes than it was given";
    case Kind::kNoMemory:
      // `size` is what was asked for here, but the size of the file found under kTooSmall.
      return QString("%1 bytes could not be allocated").arg(failure.size);
    case Kind::kTooSmall:
      return QString(
                 "the file holds %1 bytes; a supported game executable holds at least "
                 "1,000,000")
          .arg(failure.size);
    case Kind::kNoCheckSites:
      return "none of the game's check sites was found in it";
    default:
      // Empty makes WindowDetails leave out its "Reason" line.
      return {};
  }
}

// True when any phrase occurs anywhere in the reason, whatever its letter case: "open: permission
// denied" matches "Permission denied". An empty reason matches none of the phrases used here.
bool Says(const QString& reason, std::initializer_list<const char*> phrases) {
  for (const char* phrase : phrases) {
    if (reason.contains(QLatin1String(phrase), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// The cause the system's error code gave; where none came with the failure,
// the one its English words tell.
Cause CauseOf(const Failure& failure) {
  // A cause from an error code comes first because it does not depend on language; a translated
  // reason matches none of the phrases below and stays kUnknown.
  if (failure.cause != Cause::kUnknown) return failure.cause;
  const QString& reason = failure.reason;
  // The first match wins, so the narrow causes stand before the broad one: a reason with both
  // "immutable" and "Operation not permitted" must give kUnchangeable, not kNoAccess, or the
  // advice would be about folder rights.
  if (Says(reason, {"immutable", "append-only"})) return Cause::kUnchangeable;
  if (Says(reason, {"the file is read-only"})) return Cause::kReadOnlyMark;
  if (Says(reason, {"being used by another process"})) return Cause::kHeldByProgram;
  if (Says(reason, {"Read-only file system", "write-protected"})) return Cause::kReadOnlyDrive;
  if (Says(reason, {"No space left", "Disk quota exceeded", "not enough space"})) {
    return Cause::kDriveFull;
  }
  if (Says(reason, {"Permission denied", "Access is denied", "Operation not permitted"})) {
    return Cause::kNoAccess;
  }
  return Cause::kUnknown;
}

// What the user can do about it, where the failure tells.
QString WhatHelps(const Failure& failure) {
  using Kind = Failure::Kind;
  // The kind alone settles this one: even if the reason reads "Access is denied", the advice is to
  // close the game.
  const Cause cause = failure.kind == Kind::kHeldOpen ? Cause::kHeldByProgram : CauseOf(failure);
  switch (cause) {
    case Cause::kUnchangeable:
      return "The file is marked so that nobody may change it; the administrator can clear "
             "that mark (chattr -i -a).";
    case Cause::kReadOnlyMark:
      return "The file is marked read-only: clear that mark in its properties, then try again.";
    case Cause::kHeldByProgram:
      return "Close the game first, then try again.";
    case Cause::kReadOnlyDrive:
      return "The drive is read-only: put the game on a drive that can be written.";
    case Cause::kDriveFull:
      return "The drive is full: make room on it, then try again.";
    case Cause::kNoAccess:
      // One cause, three wordings: reading failed, an entry could not be made or locked in the
      // folder, or, by default, an existing file could not be written, as with kCannotWrite.
      switch (failure.kind) {
        case Kind::kMissing:
        case Kind::kCannotOpen:
        case Kind::kCannotRead:
        case Kind::kShortRead:
        case Kind::kSettingsMissing:
          return "This file or its folder is not readable for you.";
        case Kind::kCannotCreate:
        case Kind::kWriteRefused:
        case Kind::kBackupNotMade:
        case Kind::kCannotLock:
          return "This folder is read-only for you: its owner or the administrator can let you "
                 "write it.";
        default:
          return "This file or its folder is read-only for you.";
      }
    case Cause::kUnknown:
      break;
  }
  // Reached only when no cause is known; a busy game with a known cause gets that cause's advice
  // instead.
  if (failure.kind == Kind::kGameBusy) return "Try again when the other program is done.";
  return {};
}

}  // namespace

// Each part that is empty gives no line at all, so the text never has blank lines. A kShortWrite
// with only a path gives two: "File: ..." and "Reason: the system took fewer bytes than it was
// given".
QString WindowDetails(const Failure& failure) {
  QStringList lines;
  if (!failure.path.isEmpty()) lines << "File: " + QDir::toNativeSeparators(failure.path);
  if (!failure.related.isEmpty()) lines << "Game: " + QDir::toNativeSeparators(failure.related);
  const QString reason = DetailReason(failure);
  if (!reason.isEmpty()) lines << "Reason: " + reason;
  // Works from the failure itself, not from `reason`, so the words DetailReason fills in never
  // choose the advice.
  const QString help = WhatHelps(failure);
  if (!help.isEmpty()) lines << help;
  return lines.join('\n');
}

// Keeps the letter case, unlike Lowered, so the name can be found as it is shown.
QString Quoted(const QString& path) { return "\"" + QDir::toNativeSeparators(path) + "\""; }

// Which fields count depends on the kind: `path` for most, `size` for kNoMemory, `related` for the
// two copy checks. Many texts leave the reason out, and WindowDetails is where it then appears.
QString WindowText(const Failure& failure) {
  using Kind = Failure::Kind;
  const QString& path = failure.path;
  switch (failure.kind) {
    case Kind::kMissing:
      return "File: " + Lowered(path) + "does not exist!";
    case Kind::kCannotOpen:
      return "Cannot open file: " + Lowered(path) + " !";
    case Kind::kNoMemory:
      return "Cannot alocate " + QString::number(failure.size) + " bytes !";
    case Kind::kCannotRead:
      return "Cannot read file: " + Lowered(path) + " !";
    case Kind::kShortRead:
      return "Cannot read whole content of file: " + Lowered(path) + " !";
    case Kind::kCannotCreate:
    case Kind::kWriteRefused:
      return "Cannot create file " + Lowered(path) + " on disk !";
    case Kind::kCannotWrite:
      return "Cannot write file: " + Lowered(path) + " !";
    case Kind::kShortWrite:
      return "Cannot write whole content of file: " + Lowered(path) + " !";
    case Kind::kHeldOpen:
      return "Cannot write file: " + Lowered(path) +
             " ! Another program has it open: close the game first.";
    case Kind::kGameNotWritten:
      return QString(kGameExe) + " write error!";
    case Kind::kTooSmall:
      return QString(kGameExe) + " does not match!";
    case Kind::kNoCheckSites:
      return QString(kGameExe) + " does not match (only version 1.05 or later is supported)";
    case Kind::kSettingsMissing:
      // The path stands here as given: no quotes, no lower-casing, no change of separators.
      return "File " + path + " not found";
    case Kind::kBackupNotMade:
      return "Cannot create backup file: " + Lowered(path) + " !";
    case Kind::kLayoutUnknown:
      return QString(kGameExe) +
             " does not show which field-offset layout it uses: every check site tests "
             "land. Only land can be written safely, so nothing was written.";
    case Kind::kBackupNoCopy:
    case Kind::kRestoreNoCopy:
      return "File " + Lowered(path) + " is no copy of " + Lowered(failure.related) + ": " +
             failure.reason;
    case Kind::kChangedMeanwhile:
      return QString(kGameExe) +
             " was changed by another program after this one read it, so nothing was "
             "written. Start the program again to see the new settings.";
    case Kind::kSitesOverlap:
      return QString(kGameExe) +
             " has check sites that overlap: these settings would change a byte by which "
             "another check site is found, and then no check site could be found again. "
             "Nothing was written.";
    case Kind::kGameBusy:
      return QString(kGameExe) +
             " is being changed by another program, which did not finish while this one "
             "waited, so nothing was written. Try again when it is done.";
    case Kind::kCannotLock:
      // For this kind `path` is the folder, not a file in it.
      return "The game's folder " + Quoted(path) + " cannot be locked against other programs" +
             (failure.reason.isEmpty() ? QString() : ": " + failure.reason) +
             ". Nothing was written.";
    case Kind::kChangedUnconfirmed:
      return QString(kGameExe) +
             " is changed, but the system did not confirm that the change is on the disk: " +
             failure.reason;
    case Kind::kBackupUnconfirmed:
      return "The backup " + Quoted(path) +
             " is made, but the system did not confirm that it is on the disk: " + failure.reason +
             ". Nothing else was written.";
  }
  return {};
}

// Every kind but kChangedUnconfirmed gets the claim that the game is unchanged, so pass only
// failures for which that holds.
QString RestoreFailureText(const Failure& failure) {
  // The restore is made: no "unchanged" then.
  if (failure.kind == Failure::Kind::kChangedUnconfirmed) return WindowText(failure);
  return QString(kGameExe) + " was not restored and is unchanged: " + FailureCause(failure);
}

// Compares nothing itself: the caller has found that the two paths meet, and the flag only picks
// the words for `gameFile`.
QString SaveRefusalText(const QString& path, const QString& gameFile, bool isGameExecutable) {
  return "Settings are not saved as " + Quoted(path) + ": that name is " +
         (isGameExecutable ? "the game executable " : "the game's backup ") + Quoted(gameFile) +
         ". Choose another name.";
}

QString SavedUnconfirmedText(const QString& path, const QString& reason) {
  return "The settings are saved to " + Quoted(path) +
         ", but the system did not confirm that they are on the disk: " + reason;
}

QString SaveFailureText(const Failure& failure) {
  // The sentence below always has a colon, so an empty reason needs words of its own.
  const QString reason =
      failure.reason.isEmpty() ? QString("the file could not be written whole") : failure.reason;
  return "Cannot save the settings to " + Quoted(failure.path) + ": " + reason +
         ". Nothing was saved.";
}

// With "a.bak" kept as "a.old": "The old a.bak is kept as a.old, and a.bak is now a copy of this
// game". Without `keptAs`, only the last clause remains.
QString BackedUpText(const QString& backupName, const std::optional<QString>& keptAs) {
  const QString made = backupName + " is now a copy of this game";
  return keptAs ? "The old " + backupName + " is kept as " + *keptAs + ", and " + made : made;
}

QString AlreadyBackedUpText(const QString& backupName) {
  return backupName + " is a copy of this game already: nothing was changed.";
}

QString BackedUpUnconfirmedText(const QString& backupName, const std::optional<QString>& keptAs,
                                const QString& reason) {
  // The "it" that follows means the new backup, which works because BackedUpText names that one
  // last.
  return BackedUpText(backupName, keptAs) +
         ", but the system did not confirm that it is on the disk: " + reason;
}

// Fits only while the old backup still has its name; once it is stuck under another,
// NotBackedUpKeptAsideText is the one to use.
QString NotBackedUpText(const QString& exeName, const QString& backupName, const QString& cause) {
  return exeName + " is not backed up, and " + backupName + " is kept as it was: " + cause;
}

// Takes two separate reasons: `cause` stopped the backup, `stuck` stopped the old one from being
// renamed back.
QString NotBackedUpKeptAsideText(const QString& exeName, const QString& backupName,
                                 const QString& cause, const QString& keptAs,
                                 const QString& stuck) {
  return exeName + " is not backed up: " + cause + ". The old " + backupName + " is kept as " +
         keptAs + ", since it cannot get its name back: " + stuck;
}

// Like the next two, a clause with a small first letter and no full stop, so that it fits after
// the colons above.
QString KeepAsideRenameCause(const QString& from, const QString& to, const QString& reason) {
  return "cannot rename " + Quoted(from) + " to " + Quoted(to) + ": " + reason;
}

QString KeepAsideSyncCause(const QString& folder, const QString& reason) {
  return "cannot sync the folder " + Quoted(folder) + ": " + reason;
}

// Both ends of the range were tried, and the names appear unquoted, as passed.
QString NoFreeNameCause(const QString& first, const QString& last) {
  return "no name is free from " + first + " to " + last;
}

}  // namespace orvandel
