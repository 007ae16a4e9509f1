#include "app/game_lock.h"

namespace orvandel {

Outcome ChangeGameLocked(const GameFiles& files, const LockWait& wait, Reporter& reporter,
                         const LockedChange& change) {
  HeldReports held;
  bool busy = false;
  QString unlockable;
  Cause cause = Cause::kUnknown;
  {
    const FolderLock lock(files.folder, wait);
    busy = lock.Busy();
    unlockable = lock.FailureReason();
    cause = lock.FailureCause();
    // Unlocked, another program's change could be lost: nothing is changed.
    if (!busy && unlockable.isEmpty()) change(lock, held);
  }
  if (!unlockable.isEmpty()) {
    reporter.Fail(Failure(Failure::Kind::kCannotLock, files.folder, unlockable).Because(cause));
    return Outcome::kCannotWrite;
  }
  if (busy) {
    const double seconds = static_cast<double>(wait.limit.count()) / 1000.0;
    reporter.Fail({Failure::Kind::kGameBusy, files.exe,
                   QString("waited %1 s for it").arg(seconds, 0, 'g', 4)});
    return Outcome::kBusy;
  }
  held.TellTo(reporter);
  return Outcome::kDone;
}

}  // namespace orvandel
