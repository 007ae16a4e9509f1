#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/reporter.h"
#include "files/folder_ref.h"

namespace orvandel {

// How long to wait for a folder lock that another program holds, and what to
// do while waiting: a person or a script is told after about a second.
struct LockWait {
  static constexpr std::chrono::milliseconds kDefaultLimit{60'000};
  static constexpr std::chrono::milliseconds kTellAfter{1'000};

  std::chrono::milliseconds limit = kDefaultLimit;  // zero: do not wait
  std::function<void()> onWaiting;                  // once, kTellAfter into a wait
  std::function<void()> onWaited;                   // once, when a wait that was told of ends
};

// An advisory lock on a folder, held from construction to destruction, that
// serialises every read-change-replace of the files in it between processes.
// Waits for a lock another process holds, as `wait` says; gives up after its
// limit (Busy). Leaves nothing in the folder once released, also when the
// process holding it is killed. Where the folder cannot be locked (it cannot
// be opened, or its file system has no locks), nothing is held, and where it
// exists, FailureReason() tells why: nothing may be changed in it then.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder, const LockWait& wait = {});
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const;
  // Another program held the lock for the whole of the wait: nothing is held
  // and nothing may be changed.
  bool Busy() const { return busy_; }
  // The folder as given, and what its calls work through while it is locked.
  const QString& Path() const { return folder_; }
  platform::FolderRef Ref() const;
  // The system's reason why an existing folder could not be locked; empty
  // when it was, when it was busy, or when there is no such folder.
  const QString& FailureReason() const { return failure_; }
  // What the system's error code says of that reason.
  Cause FailureCause() const { return failureCause_; }

 private:
  QString folder_;
  std::intptr_t handle_;
  bool busy_ = false;
  QString failure_;
  Cause failureCause_ = Cause::kUnknown;
};

}  // namespace orvandel
