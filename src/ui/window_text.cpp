/*
 * Turns a Status into the English text the window's messages show, and nothing here changes the
 * Status or touches a file. WindowText first looks at the task, since a restore and a save have
 * wordings of their own, and otherwise PlainText words the failure by its kind. FailureCause gives
 * the same failure as a clause that fits after a colon, and WindowDetails builds the longer lines
 * with path, reason and advice. BackUpWords joins these helpers into the backup's messages and
 * passes its failures on to the next reporter.
 */
#include "ui/window_text.h"

#include <QDir>
#include <QStringList>
#include <initializer_list>

#include "core/ascii.h"
#include "core/game_names.h"

namespace orvandel {
namespace {

// A path in double quotes, as given, with the system's separators.
QString Quoted(const QString& path) { return "\"" + QDir::toNativeSeparators(path) + "\""; }

// The window's fixed texts show paths with only A..Z lower-cased, with
// backslashes on Windows.
QString Lowered(const QString& path) {
  // Lower-casing can make this a name that does not exist where file names are case-sensitive:
  // "/Games/EU2.exe" is shown as "/games/eu2.exe". WindowDetails gives the path with its case
  // kept, so the exact name has to be looked up there.
  return "\"" + LowerAscii(QDir::toNativeSeparators(path)) + "\"";
}

// Declared ahead because PlainText and FailureCause call each other. PlainText hands
// kCannotRename, kCannotSyncFolder and kNoFreeName to FailureCause, so those three must keep a
// return of their own there. Moved to the group that breaks, they would be passed back and forth
// without end.
QString PlainText(const Status& failure);

// What stopped a change of the game's files, in a clause: what failed, with
// the system's reason where it gave one.
QString FailureCause(const Status& failure) {
  using Kind = Status::Kind;
  // The colon belongs to the reason, so a failure without one leaves no colon hanging: the clause
  // ends in "/g/EU2.exe": No space left on device, or just after the quoted path.
  const QString because = failure.reason.isEmpty() ? QString() : ": " + failure.reason;
  // Without a default, a compiler that warns about unhandled enumerators points here when a new
  // kind is added. The same holds for the switch in PlainText.
  switch (failure.kind) {
    case Kind::kMissing:
    case Kind::kCannotOpen:
    case Kind::kNoMemory:
    case Kind::kCannotRead:
    case Kind::kShortRead:
    case Kind::kSettingsMissing:
      return "cannot read " + Quoted(failure.path) + because;
    case Kind::kExists:
    case Kind::kFailed:
    case Kind::kCannotCreate:
    case Kind::kWriteRefused:
    case Kind::kCannotWrite:
    case Kind::kShortWrite:
    case Kind::kHeldOpen:
      return "cannot write " + Quoted(failure.path) + because;
    case Kind::kCannotRename:
      return "cannot rename " + Quoted(failure.path) + " to " + Quoted(failure.related) + because;
    case Kind::kCannotSyncFolder:
      return "cannot sync the folder " + Quoted(failure.path) + because;
    // Here path and related are the two ends of a range of bare names, not files, so they are
    // neither quoted nor given native separators.
    case Kind::kNoFreeName:
      return "no name is free from " + failure.path + " to " + failure.related;
    case Kind::kBackupNotMade:
      return "cannot make the backup " + Quoted(failure.path) + because;
    case Kind::kTooSmall:
    case Kind::kNoCheckSites:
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
    case Kind::kDone:
    case Kind::kAlreadyDone:
    case Kind::kOutputIsGame:
    case Kind::kOutputIsBackup:
    case Kind::kOutputTakenForGame:
    case Kind::kOutputTakenForBackup:
    case Kind::kNoGameGiven:
    case Kind::kNoGameChosen:
    case Kind::kNotTheGameFile:
      break;
  }
  // For the kinds that break above, the caller gets PlainText's wording, which can be one or more
  // whole sentences rather than a clause.
  return PlainText(failure);
}

// The reason in words where the system gave none.
QString DetailReason(const Status& failure) {
  using Kind = Status::Kind;
  // The system's own words win over the fixed ones below, even for a kind that has a text here.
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
      // What size counts depends on the kind: the bytes asked for here, the length of the file
      // found at kTooSmall.
      return QString("%1 bytes could not be allocated").arg(failure.size);
    case Kind::kTooSmall:
      // The limit is spelled out in the text and not taken from a constant, so it does not follow
      // a change of the size that is really tested.
      return QString(
                 "the file holds %1 bytes; a supported game executable holds at least "
                 "1,000,000")
          .arg(failure.size);
    case Kind::kNoCheckSites:
      return "none of the game's check sites was found in it";
    // An empty answer makes WindowDetails leave out its "Reason: " line.
    default:
      return {};
  }
}

// True if any of the phrases stands anywhere in the reason, in upper or lower case. An empty
// reason matches no phrase, so CauseOf then ends at kUnknown.
bool Says(const QString& reason, std::initializer_list<const char*> phrases) {
  for (const char* phrase : phrases) {
    if (reason.contains(QLatin1String(phrase), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// The cause the system's error code gave; where none came with the failure,
// the one its English words tell.
Cause CauseOf(const Status& failure) {
  // A cause from the error code does not depend on the system's language, while the phrases below
  // match English messages only. It is therefore taken first.
  if (failure.cause != Cause::kUnknown) return failure.cause;
  const QString& reason = failure.reason;
  // The narrower causes are tested before the general refusal. "Operation not permitted: the file
  // is immutable" holds a phrase of both, and has to give kUnchangeable, since advice about access
  // rights would not clear that mark.
  if (Says(reason, {"immutable", "append-only"})) return Cause::kUnchangeable;
  // The phrase is this long on purpose: a bare "read-only" would also match "Read-only file
  // system" and send the user to the file's properties when the whole drive cannot be written.
  if (Says(reason, {"the file is read-only"})) return Cause::kReadOnlyMark;
  if (Says(reason, {"being used by another process"})) return Cause::kHeldByProgram;
  if (Says(reason, {"Read-only file system", "write-protected"})) return Cause::kReadOnlyDrive;
  if (Says(reason, {"No space left", "Disk quota exceeded", "not enough space"})) {
    return Cause::kDriveFull;
  }
  if (Says(reason, {"Permission denied", "Access is denied", "Operation not permitted"})) {
    return Cause::kNoAccess;
  }
  // A message in another language usually ends here, and the user then gets the reason without
  // advice.
  return Cause::kUnknown;
}

// What the user can do about it, where the failure tells.
QString WhatHelps(const Status& failure) {
  using Kind = Status::Kind;
  // For kHeldOpen the kind alone settles the cause. Its reason may read "Access is denied", which
  // CauseOf would take for kNoAccess and so advise on rights instead of closing the game.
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
      // The same refusal needs different advice by what was tried. "Permission denied" at
      // kCannotRead is about reading the file; at kCannotCreate or kCannotRename it is about the
      // folder, because adding or renaming an entry needs write access there.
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
        case Kind::kCannotRename:
        case Kind::kCannotSyncFolder:
          return "This folder is read-only for you: its owner or the administrator can let you "
                 "write it.";
        default:
          return "This file or its folder is read-only for you.";
      }
    case Cause::kUnknown:
      break;
  }
  // Reached only with kUnknown, as the other causes have returned. A busy game with a known cause
  // gets that cause's advice instead.
  if (failure.kind == Kind::kGameBusy) return "Try again when the other program is done.";
  return {};
}

// What `related` is to the failure, for its line in the details.
QString RelatedLabel(Status::Kind kind) {
  switch (kind) {
    case Status::Kind::kOutputIsBackup:
    case Status::Kind::kOutputTakenForBackup:
      return "Backup: ";
    case Status::Kind::kCannotRename:
      return "New name: ";
    default:
      return "Game: ";
  }
}

// The window's text for a failure, whatever was being done.
QString PlainText(const Status& failure) {
  using Kind = Status::Kind;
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
    case Kind::kExists:
    case Kind::kFailed:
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
      // The path stands as it was given, without the quotes and lower case that kMissing uses.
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
      return "The game's folder " + Quoted(path) + " cannot be locked against other programs" +
             (failure.reason.isEmpty() ? QString() : ": " + failure.reason) +
             ". Nothing was written.";
    case Kind::kChangedUnconfirmed:
      // The write itself went through and only its confirmation failed, so this text must not
      // claim that nothing was written.
      return QString(kGameExe) +
             " is changed, but the system did not confirm that the change is on the disk: " +
             failure.reason;
    case Kind::kBackupUnconfirmed:
      return "The backup " + Quoted(path) +
             " is made, but the system did not confirm that it is on the disk: " + failure.reason +
             ". Nothing else was written.";
    case Kind::kCannotRename:
    case Kind::kCannotSyncFolder:
    case Kind::kNoFreeName:
      return FailureCause(failure);
    case Kind::kOutputIsGame:
    case Kind::kOutputTakenForGame:
      return "Settings are not saved as " + Quoted(path) + ": that name is the game executable " +
             Quoted(failure.related) + ". Choose another name.";
    case Kind::kOutputIsBackup:
    case Kind::kOutputTakenForBackup:
      return "Settings are not saved as " + Quoted(path) + ": that name is the game's backup " +
             Quoted(failure.related) + ". Choose another name.";
    case Kind::kNoGameGiven:
      return "-g needs the game's folder or its EU2.exe after it.";
    case Kind::kNoGameChosen:
      return "No game folder has been chosen yet, so nothing was written. Give the game's folder "
             "with -g (orvandel -s -g FOLDER), or start orvandel once without -s and choose it.";
    case Kind::kNotTheGameFile:
      return "The window works on the EU2.exe in a game folder, and " + Quoted(path) +
             " is not that file. Give the game's folder with -g, or use orvandel-cli for this "
             "file.";
    // The two successes have no failure text and give an empty string; BackUpWords::DoneText words
    // them for a backup.
    case Kind::kDone:
    case Kind::kAlreadyDone:
      break;
  }
  return {};
}

// The text of a save that failed: the settings file keeps what it held.
QString SaveFailureText(const Status& failure) {
  // The sentence below always puts something after its colon, so an empty reason needs words to
  // stand in for it.
  const QString reason =
      failure.reason.isEmpty() ? QString("the file could not be written whole") : failure.reason;
  return "Cannot save the settings to " + Quoted(failure.path) + ": " + reason +
         ". Nothing was saved.";
}

// A name clash goes to PlainText because its text also names the file in related, which
// SaveFailureText would leave out. Any kind not listed is worded as a save that wrote nothing, so
// a new kind that means "saved, but" needs a case here.
QString SaveText(const Status& failure) {
  using Kind = Status::Kind;
  switch (failure.kind) {
    case Kind::kChangedUnconfirmed:
      // Saved all the same: said so, not that nothing was.
      return "The settings are saved to " + Quoted(failure.path) +
             ", but the system did not confirm that they are on the disk: " + failure.reason;
    case Kind::kOutputIsGame:
    case Kind::kOutputIsBackup:
    case Kind::kOutputTakenForGame:
    case Kind::kOutputTakenForBackup:
      return PlainText(failure);
    default:
      return SaveFailureText(failure);
  }
}

// Expects '/' as separator, so it must get the path before toNativeSeparators has changed it on
// Windows. "/g/old.exe" gives "old.exe"; without a slash lastIndexOf is -1, and mid(0) returns the
// whole text.
QString FileName(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

// "EU2.backup.exe is now a copy of this game", after where the old one is kept.
QString MadeText(const QString& backupName, const QString& keptAt) {
  // No full stop at the end, because the callers go on: DoneText adds ".", while Fail adds ", but
  // the system did not confirm". An empty keptAt means there is no old backup to mention.
  const QString made = backupName + " is now a copy of this game";
  if (keptAt.isEmpty()) return made;
  return "The old " + backupName + " is kept as " + FileName(keptAt) + ", and " + made;
}

}  // namespace

// Parts that are empty add no line, so the result has no gaps and can itself be empty. A
// kCannotWrite on "/g/EU2.exe" with "No space left on device" and no coded cause gives three
// lines: the file, the reason, and the advice to make room on the drive.
QString WindowDetails(const Status& failure) {
  QStringList lines;
  // Bare names, which no path would make true.
  const bool names = failure.kind == Status::Kind::kNoFreeName;
  if (!failure.path.isEmpty() && !names) {
    lines << "File: " + QDir::toNativeSeparators(failure.path);
  }
  if (!failure.related.isEmpty() && !names) {
    lines << RelatedLabel(failure.kind) + QDir::toNativeSeparators(failure.related);
  }
  const QString reason = DetailReason(failure);
  if (!reason.isEmpty()) lines << "Reason: " + reason;
  const QString help = WhatHelps(failure);
  if (!help.isEmpty()) lines << help;
  return lines.join('\n');
}

// The task is looked at before the kind, so the same kCannotWrite reads "was not restored and is
// unchanged" after a restore, "Cannot save the settings" after a save, and "Cannot write file"
// otherwise.
QString WindowText(const Status& failure) {
  switch (failure.task) {
    case Status::Task::kRestore:
      // The restore is made: no "unchanged" then.
      if (failure.kind == Status::Kind::kChangedUnconfirmed) break;
      return QString(kGameExe) + " was not restored and is unchanged: " + FailureCause(failure);
    case Status::Task::kSave:
      return SaveText(failure);
    case Status::Task::kAny:
      break;
  }
  return PlainText(failure);
}

// Tells three outcomes apart by what became of the backup: the new one is in place but
// unconfirmed, the old one is stuck under another name, or the old one is as it was. The user has
// to learn from this text which file holds the backup.
void BackUpWords::Fail(const Status& failure) {
  QString text;
  // Tested before undo, since here the new backup exists. For this kind related is the place where
  // the old backup is kept, and it may be empty.
  if (failure.kind == Status::Kind::kBackupUnconfirmed) {
    // Made all the same: said so, not that nothing was.
    text = MadeText(backupName_, failure.related) +
           ", but the system did not confirm that it is on the disk: " + failure.reason;
  } else if (failure.undo) {
    // Two failures meet in this sentence: failure says why the backup was not made, and
    // failure.undo says where the old backup is now and why it could not be renamed back.
    text = exeName_ + " is not backed up: " + FailureCause(failure) + ". The old " + backupName_ +
           " is kept as " + FileName(failure.undo->path) +
           ", since it cannot get its name back: " + failure.undo->reason;
  } else {
    text = exeName_ + " is not backed up, and " + backupName_ +
           " is kept as it was: " + FailureCause(failure);
  }
  // WindowDetails does not read undo, so the old backup's present name appears in the main text
  // alone.
  next_.ErrorWithDetails(text, WindowDetails(failure));
}

// Words the successful end of a backup. For kAlreadyDone no file was replaced, so related is not
// looked at; otherwise it tells where the old backup went.
QString BackUpWords::DoneText(const Status& done) const {
  if (done.kind == Status::Kind::kAlreadyDone) {
    return backupName_ + " is a copy of this game already: nothing was changed.";
  }
  return MadeText(backupName_, done.related) + ".";
}

// Two different paths are named: folder is the game's, while failure.path is the file that could
// not be written. WindowProgram shows this after the game has opened, so the text speaks only of
// the next start.
QString NotRememberedText(const QString& folder, const Status& failure) {
  const QString because = failure.reason.isEmpty() ? QString() : ": " + failure.reason;
  return "The game folder " + QDir::toNativeSeparators(folder) +
         " cannot be kept for the next start (cannot write " +
         QDir::toNativeSeparators(failure.path) + because +
         "), so the next start asks for it again.";
}

}  // namespace orvandel
