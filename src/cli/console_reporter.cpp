/*
 * Writes the program's output and errors and puts failures into sentences. Print does not report a
 * failed write to standard output but keeps its reason; FinishStandardOutput, to be called after
 * the last output, flushes, reports that reason and tells the caller. Errors take a separate way,
 * to standard error with the program's name in front. The reporters pass the text ConsoleText
 * makes of a Status on to TellError, and RestoreReporter puts its own words in place of one case,
 * a backup that does not exist.
 */
#include "cli/console_reporter.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "files/console.h"
#include "files/paths.h"

namespace orvandel::cli {
namespace {

// The reason of the first write to standard output that failed, 0 while none
// did: later calls may change errno before the output is finished.
int standardOutputError = 0;

}  // namespace

// Takes text without the program's name and without a final newline, as both are added here.
void PrintError(const QString& text) {
  std::fprintf(stderr, "orvandel-cli: %s\n", ConsoleBytes(text).constData());
}

void Print(const QByteArray& bytes) {
  const auto size = static_cast<std::size_t>(bytes.size());
  // A count below the size means that bytes were lost. Just the first reason is kept, since later
  // failures tend to be its consequences; an empty array writes 0 of 0 bytes and counts as
  // written.
  if (std::fwrite(bytes.constData(), 1, size, stdout) != size && standardOutputError == 0) {
    standardOutputError = errno;
  }
}

void PrintLine(const QString& text) { Print(ConsoleBytes(text + "\n")); }

bool FinishStandardOutput() {
  // Small outputs may sit in the buffer until now, so a full disk can show up here for the first
  // time although each Print succeeded.
  if (std::fflush(stdout) != 0 && standardOutputError == 0) standardOutputError = errno;
  // The stream may remember an error for which errno gave no reason; a general input/output error
  // then stands in, so that the loss is not passed over.
  if (standardOutputError == 0 && std::ferror(stdout)) standardOutputError = EIO;
  if (standardOutputError == 0) return true;
  PrintError("cannot write standard output: " + qt_error_string(standardOutputError));
  return false;
}

// Gives the sentence without the program's name or a newline. The switch has no default label, so
// a compiler that checks enum switches can point out a kind added later without a text.
QString ConsoleText(const Status& failure) {
  using Kind = Status::Kind;
  // Paths as the system writes them: with backslashes on Windows.
  const QString path = QDir::toNativeSeparators(failure.path);
  const QString related = QDir::toNativeSeparators(failure.related);
  // Holds its own colon, so a message without a reason does not end in a dangling one.
  const QString because = failure.reason.isEmpty() ? QString() : ": " + failure.reason;
  switch (failure.kind) {
    case Kind::kMissing:
    case Kind::kCannotOpen:
    case Kind::kCannotRead:
    case Kind::kShortRead:
    case Kind::kSettingsMissing:
      return "cannot read " + path + because;
    // Tells the size instead of the reason, as the size is what explains the failure.
    case Kind::kNoMemory:
      return "cannot read " + path + ": not enough memory for its " +
             QString::number(failure.size) + " bytes";
    case Kind::kExists:
    case Kind::kFailed:
    case Kind::kCannotCreate:
    case Kind::kWriteRefused:
    case Kind::kCannotWrite:
    case Kind::kShortWrite:
    case Kind::kHeldOpen:
      return "cannot write " + path + because;
    case Kind::kCannotRename:
      return "cannot rename " + path + " to " + related + because;
    case Kind::kCannotSyncFolder:
      return "cannot sync the folder " + path + because;
    case Kind::kNoFreeName:
      return "no name is free from " + failure.path + " to " + failure.related;
    case Kind::kGameNotWritten:
      return path + " is unchanged";
    case Kind::kTooSmall:
      return path + " is no supported game executable: " + QString::number(failure.size) +
             " bytes, at least 1000000 expected";
    case Kind::kNoCheckSites:
      return path +
             " is no supported game executable: its check sites were not found (version 1.05 "
             "or later is needed)";
    case Kind::kBackupNotMade:
      return "cannot make the backup " + path + because + "; nothing written";
    case Kind::kLayoutUnknown:
      return path +
             ": every check site tests land, so neither the game executable nor a backup that "
             "is a copy of it tells its field-offset layout; only land can be written; nothing "
             "written";
    case Kind::kChangedMeanwhile:
      return path + " was changed by another program meanwhile; nothing written";
    case Kind::kBackupNoCopy:
      return path + " is no copy of " + related + " (" + failure.reason +
             "); nothing written. Move it away, and apply makes a new backup first";
    case Kind::kRestoreNoCopy:
      return "not restored: " + path + " is no copy of " + related + " (" + failure.reason +
             "), perhaps of another version of the game; nothing written";
    case Kind::kSitesOverlap:
      return path + ": its check sites overlap: " + failure.reason +
             ", after which no check site could be found again; nothing written";
    case Kind::kGameBusy:
      return "gave up waiting for another program that is changing " + path + " (" +
             failure.reason + "); nothing written";
    case Kind::kCannotLock:
      return "cannot lock the folder " + path + because + "; nothing written";
    case Kind::kChangedUnconfirmed:
      return path + " is changed, but the system did not confirm that the change is on the disk" +
             because;
    case Kind::kBackupUnconfirmed:
      return "the backup " + path +
             " is made, but the system did not confirm that it is on the disk" + because +
             "; nothing else written";
    case Kind::kOutputIsGame:
    case Kind::kOutputIsBackup:
    case Kind::kOutputTakenForGame:
    // Four kinds share one sentence built from two questions: is the output the file itself, and
    // is that file the game. For kOutputTakenForGame the answers are no and yes, which gives "it
    // would be taken for the game executable".
    case Kind::kOutputTakenForBackup: {
      const Kind kind = failure.kind;
      const bool itself = kind == Kind::kOutputIsGame || kind == Kind::kOutputIsBackup;
      const bool game = kind == Kind::kOutputIsGame || kind == Kind::kOutputTakenForGame;
      return "will not write " + path + ": " + (itself ? "it is " : "it would be taken for ") +
             (game ? "the game executable " : "the game's backup ") + related + "; nothing written";
    }
    // These have no text here and give an empty string.
    case Kind::kNoGameGiven:
    case Kind::kNoGameChosen:
    case Kind::kNotTheGameFile:
    case Kind::kDone:
    case Kind::kAlreadyDone:
      break;
  }
  return {};
}

void ConsoleReporter::Fail(const Status& failure) { TellError(ConsoleText(failure)); }

void RestoreReporter::Fail(const Status& failure) {
  // A folder or a link that leads nowhere in the backup's place is a backup
  // that cannot be read, and said so.
  const QFileInfo backup(backup_);
  // The failure must concern the backup, compared as full paths so that spelling does not matter,
  // and nothing may stand in its place. exists() follows links and is false for one that leads
  // nowhere, hence the separate isSymLink.
  if (failure.kind == Status::Kind::kMissing && FullPath(failure.path) == FullPath(backup_) &&
      !backup.exists() && !backup.isSymLink()) {
    TellError("there is no backup " + QDir::toNativeSeparators(FullPath(backup_)) +
              "; nothing to restore");
    return;
  }
  ConsoleReporter::Fail(failure);
}

}  // namespace orvandel::cli
