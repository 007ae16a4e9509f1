#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "core/reporter.h"
#include "files/file_fault.h"

namespace orvandel {

// Full path of a name, relative names taken from the current directory.
QString FullPath(const QString& name);

// dir joined with the entry of dir whose name equals `name` ignoring ASCII
// letter case. Every spelling of a name resolves to the same regular file;
// without one, `name` is joined as given.
QString JoinIgnoringCase(const QString& dir, const QString& name);

// True for an existing regular file (a folder does not count).
bool IsExistingFile(const QString& path);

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

// Reads a file whole. On failure shows exactly one error message and returns
// nothing. The returned array is followed by a zero byte, as QByteArray keeps.
std::optional<QByteArray> ReadWholeFile(const QString& name, Reporter& reporter,
                                        FileFault fault = FileFault::kNone);

// Finds out, for real and changing nothing, whether WriteImageFile could
// replace `name`: its replacement can be created beside the file it names.
// Gives the failure WriteImageFile would report, or nothing when it could.
std::optional<Failure> ReplaceTrial(const QString& name);

// Replaces a file's content with `bytes` in one step: on any failure the old
// file stays as it was. Shows exactly one error message on failure.
bool WriteImageFile(const QString& name, QByteArrayView bytes, Reporter& reporter,
                    FileFault fault = FileFault::kNone);

// Writes a command's output: a device or a pipe directly, as a shell's
// redirection does (no replacement can be made beside them); anything else is
// replaced in one step as WriteImageFile does. Shows one error message on failure.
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
// of that name (a folder) makes the copy fail. Reports nothing.
CopyOutcome CopyFileWithoutReplacing(const QString& from, const QString& to,
                                     FileFault fault = FileFault::kNone);

}  // namespace orvandel
