#pragma once

namespace orvandel {

// Failure points of the file layer that cannot be produced on demand on a real
// file system. Production code always passes kNone; tests force one point.
enum class FileFault {
  kNone,
  kOpenRead,
  kSizeUnknown,
  kNoMemory,
  kReadError,
  kShortRead,
  kCreate,
  kWriteError,
  kShortWrite,
  kReplace,
  kSyncData,    // the new file's data cannot be synced
  kSyncFolder,  // the folder cannot be synced after the rename or link
  kBackupCopy,
};

}  // namespace orvandel
