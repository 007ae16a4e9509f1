/*
 * Tries for a folder's lock at once, then polls until it is held, the limit passes or another
 * failure ends the wait. The constructor does all of this on the calling thread. Handle and status
 * then stay as they are until the destructor unlocks.
 */
#include "files/folder_lock.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include "files/platform.h"

namespace orvandel {
namespace {

// Between two tries: short beside the second before anyone is told.
constexpr std::chrono::milliseconds kRetryInterval{50};

}  // namespace

FolderLock::FolderLock(const QString& folder, const LockWait& wait)
    : folder_(folder), handle_(platform::kNoLock) {
  QElapsedTimer clock;
  clock.start();
  bool told = false;
  for (;;) {
    const Result<platform::LockHandle> attempt = platform::TryLockFolder(folder);
    if (attempt) {
      handle_ = *attempt;
      break;
    }
    const Status& status = attempt.status();
    if (!status.IsHeld()) {
      const bool missing = status.kind == Status::Kind::kMissing;
      status_ = status.As(missing ? Status::Kind::kMissing : Status::Kind::kCannotLock, folder);
      break;
    }
    const std::chrono::milliseconds waited{clock.elapsed()};
    // Checked only after a try, so a zero limit still gets one.
    if (waited >= wait.limit) {
      status_ = status.As(Status::Kind::kHeldOpen, folder);
      break;
    }
    if (!told && waited >= LockWait::kTellAfter) {
      told = true;
      if (wait.onWaiting) wait.onWaiting();
    }
    // Never sleeps past the limit: at 59,980 ms of 60,000 it sleeps 20, then tries once more.
    QThread::msleep(
        static_cast<unsigned long>(std::min(kRetryInterval, wait.limit - waited).count()));
  }
  // Every way out of the loop passes here, failures too.
  if (told && wait.onWaited) wait.onWaited();
}

FolderLock::~FolderLock() { platform::UnlockFolder(handle_); }

bool FolderLock::Held() const { return handle_ != platform::kNoLock; }

platform::FolderRef FolderLock::Ref() const {
  return {folder_, Held() ? platform::FolderHandleOf(handle_) : platform::kNoLock};
}

}  // namespace orvandel
