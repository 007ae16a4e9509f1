#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/reporter.h"
#include "files/file_fault.h"
#include "files/folder_lock.h"

namespace orvandel {

// Full path of a name, relative names taken from the current directory.
QString FullPath(const QString& name);

// dir joined with the entry of dir whose name equals `name` ignoring ASCII
// letter case. Every spelling of a name resolves to the same regular file;
// without one, `name` is joined as given.
QString JoinIgnoringCase(const QString& dir, const QString& name);

// True for an existing regular file (a folder does not count).
bool IsExistingFile(const QString& path);

// True for a device or a pipe: something that, links followed, exists and is
// neither a regular file nor a folder (a shell's <(...), /dev/stdin on a pipe).
bool IsDeviceOrPipe(const QString& path);

// The path a write of `name` reaches: symbolic links followed, a dangling one
// too, as a replacing write follows them.
QString WrittenPath(const QString& name);

// True when `a` and `b` name one existing file, by device and inode: also
// through symbolic or hard links and any other spelling of its path.
bool IsSameFile(const QString& a, const QString& b);

// True when `a` and `b` are entries of one existing folder with names equal
// ignoring ASCII letter case, as JoinIgnoringCase matches them; the entries
// themselves need not exist.
bool IsSameEntryIgnoringCase(const QString& a, const QString& b);

// The largest file ReadWholeFile takes: the file layer counts in 32 bits.
inline constexpr qint64 kMaxWholeFileSize = std::numeric_limits<std::int32_t>::max() - 10;

// Reads a file whole. On failure shows exactly one error message and returns
// nothing. The returned array is followed by a zero byte, as QByteArray keeps.
std::optional<QByteArray> ReadWholeFile(const QString& name, Reporter& reporter,
                                        FileFault fault = FileFault::kNone);

// Why ReplaceFileContent could not replace `name`, found out for real and
// changing nothing: what the system would refuse the write (kWriteRefused,
// or kHeldOpen), or that the replacement cannot be created beside the file
// the name leads to (kCannotCreate). Nothing when it could.
std::optional<Failure> WhyCannotReplace(const QString& name);

// Replaces a file's content with `bytes` in one step: on any failure the old
// file stays as it was. Shows exactly one error message on failure.
bool ReplaceFileContent(const QString& name, QByteArrayView bytes, Reporter& reporter,
                        FileFault fault = FileFault::kNone);

// Writes a command's output: a device or a pipe directly, as a shell's
// redirection does (no replacement can be made beside them); anything else is
// replaced in one step as ReplaceFileContent does. Shows one error message on
// failure.
bool WriteOutputFile(const QString& name, QByteArrayView bytes, Reporter& reporter);

// Whether a copy was made, and the system's reason when it was not.
struct CopyOutcome {
  bool done = false;
  QString reason;
  explicit operator bool() const { return done; }
};

// Copies `from` to `to` so that `to` appears only when complete and flushed,
// and never replaces anything: when a file `to` exists, already or by the time
// the copy is done, it is left as it is and that counts as done; anything else
// of that name (a folder) makes the copy fail. `folderLock` is the caller's
// lock of the folder of `to`: on file systems without hard links or a rename
// that refuses to replace (FAT, exFAT), only that lock makes the copy safe.
// Reports nothing.
CopyOutcome CopyFileWithoutReplacing(const QString& from, const QString& to,
                                     const FolderLock& folderLock,
                                     FileFault fault = FileFault::kNone);

}  // namespace orvandel
