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
  kBackupCopy,
};

}  // namespace orvandel
