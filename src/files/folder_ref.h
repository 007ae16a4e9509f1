#pragma once

#include <QString>
#include <cstdint>

namespace orvandel::platform {

// An exclusive lock on a folder, held between processes until UnlockFolder,
// which leaves nothing in the folder.
using LockHandle = std::intptr_t;
inline constexpr LockHandle kNoLock = -1;

// A folder that the platform's calls "In" work in: through the handle its
// lock holds open on it (POSIX: the folder's descriptor; Windows: a handle
// that also keeps it from being renamed or removed), so that no name on its
// path is looked up again once it is locked; else, with no lock, by its path.
struct FolderRef {
  QString path;
  LockHandle handle = kNoLock;
  QString PathOf(const QString& name) const { return path + '/' + name; }
};

// The folder `folder` as the calls work in it: through the locked folder's
// handle where it is that folder, else by its path.
inline FolderRef InFolder(const QString& folder, const FolderRef& locked) {
  return folder == locked.path ? locked : FolderRef{folder};
}

}  // namespace orvandel::platform
