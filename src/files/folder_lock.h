#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/status.h"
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
// limit. Leaves nothing in the folder once released, also when the process
// holding it is killed. Where it is not held, LockStatus() tells why, and
// nothing may be changed in the folder then.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder, const LockWait& wait = {});
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const;
  // Done while held; else kHeldOpen where another program held the lock for
  // the whole of the wait, kMissing where there is no such folder, or
  // kCannotLock with the system's reason why the existing folder cannot be
  // locked (it cannot be opened, or its file system has no locks).
  const Status& LockStatus() const { return status_; }
  // The folder as given, and what its calls work through while it is locked.
  const QString& Path() const { return folder_; }
  platform::FolderRef Ref() const;

 private:
  QString folder_;
  std::intptr_t handle_;
  Status status_;
};

}  // namespace orvandel
