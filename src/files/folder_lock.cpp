#include "files/folder_lock.h"

#include "files/platform.h"

namespace orvandel {

FolderLock::FolderLock(const QString& folder) : handle_(platform::LockFolder(folder)) {}

FolderLock::~FolderLock() { platform::UnlockFolder(handle_); }

bool FolderLock::Held() const { return handle_ != platform::kNoLock; }

}  // namespace orvandel
