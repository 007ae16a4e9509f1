/*
 * Reduces the many kinds of Status to the few numbers a process exits with. One switch looks at
 * the kind alone, so the path, reason, cause and task of a status never change the number.
 */
#include "cli/exit_status.h"

namespace orvandel::cli {

int ExitStatusOf(const Status& status) {
  using Kind = Status::Kind;
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a kind is added to Status.
  switch (status.kind) {
    case Kind::kDone:
    case Kind::kAlreadyDone:
      return kDone;
    case Kind::kMissing:
    case Kind::kCannotOpen:
    case Kind::kNoMemory:
    case Kind::kCannotRead:
    case Kind::kShortRead:
    case Kind::kSettingsMissing:
    case Kind::kTooSmall:
    case Kind::kNoCheckSites:
    case Kind::kBackupNoCopy:
    case Kind::kRestoreNoCopy:
    case Kind::kLayoutUnknown:
    case Kind::kChangedMeanwhile:
    case Kind::kSitesOverlap:
    case Kind::kOutputIsGame:
    case Kind::kOutputIsBackup:
    case Kind::kOutputTakenForGame:
    case Kind::kOutputTakenForBackup:
      return kCannotUseInput;
    case Kind::kExists:
    case Kind::kFailed:
    case Kind::kCannotCreate:
    case Kind::kWriteRefused:
    case Kind::kCannotWrite:
    case Kind::kShortWrite:
    case Kind::kGameNotWritten:
    case Kind::kBackupNotMade:
    case Kind::kBackupUnconfirmed:  // made, but nothing else: the game keeps its content
    case Kind::kCannotLock:
    case Kind::kCannotRename:
    case Kind::kCannotSyncFolder:
    case Kind::kNoFreeName:
      return kCannotWrite;
    // The case names the scoped status kind; the bare kGameBusy returned is the exit status, 5.
    case Kind::kHeldOpen:
    case Kind::kGameBusy:
      return kGameBusy;
    case Kind::kChangedUnconfirmed:
      return kChangedUnconfirmed;
    case Kind::kNoGameGiven:
    case Kind::kNoGameChosen:
    case Kind::kNotTheGameFile:
      return kUsageError;
  }
  // Reached only by a value outside the listed kinds, which then counts as a failure and not as
  // success.
  return kCannotWrite;
}

}  // namespace orvandel::cli
