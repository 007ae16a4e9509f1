#pragma once

#include <QString>
#include <cstdint>

namespace orvandel {

// An advisory lock on a folder, held from construction to destruction, that
// serialises every read-change-replace of the files in it between processes.
// Waits for a lock another process holds. Leaves nothing in the folder once
// released, also when the process holding it is killed. Where the folder cannot be locked
// (it cannot be opened, or its file system has no locks), nothing is held.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const;

 private:
  std::intptr_t handle_;
};

}  // namespace orvandel
