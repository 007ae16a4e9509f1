#include "app/game_lock.h"

namespace orvandel {

bool ChangeGameLocked(const GameFiles& files, const LockWait& wait, Reporter& reporter,
                      const LockedChange& change) {
  HeldReports held;
  bool busy = false;
  {
    const FolderLock lock(files.folder, wait);
    busy = lock.Busy();
    if (!busy) change(lock, held);
  }
  if (busy) {
    const double seconds = static_cast<double>(wait.limit.count()) / 1000.0;
    reporter.Fail({Failure::Kind::kGameBusy, files.exe,
                   QString("waited %1 s for it").arg(seconds, 0, 'g', 4)});
    return false;
  }
  held.TellTo(reporter);
  return true;
}

}  // namespace orvandel
