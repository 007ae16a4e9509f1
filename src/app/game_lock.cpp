#include "app/game_lock.h"

namespace orvandel {

Status ChangeGameLocked(const GameFiles& files, const LockWait& wait, Reporter& reporter,
                        const LockedChange& change) {
  HeldReports held;
  Status changed;
  Status locked;
  {
    const FolderLock lock(files.folder, wait);
    locked = lock.LockStatus();
    // Unlocked, another program's change could be lost: nothing is changed.
    // A folder that does not exist holds nothing to change, which the change
    // finds out and tells as it tells a missing game.
    const bool missing = locked.kind == Status::Kind::kMissing;
    if (locked.IsDone() || missing) changed = change(lock, held);
    if (missing) locked = Status::Done();
  }
  if (locked.IsHeld()) {
    const double seconds = static_cast<double>(wait.limit.count()) / 1000.0;
    return Reported(Status(Status::Kind::kGameBusy, files.exe,
                           QString("waited %1 s for it").arg(seconds, 0, 'g', 4)),
                    reporter);
  }
  if (!locked.IsDone()) return Reported(locked, reporter);
  held.TellTo(reporter);
  return changed;
}

}  // namespace orvandel
