#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

#include "core/reporter.h"
#include "files/folder_lock.h"
#include "files/fresh_file.h"

namespace orvandel {

// Why ReplaceFileContent could not replace `name`, found out for real and
// changing nothing: what the system would refuse the write (kWriteRefused,
// or kHeldOpen), or that the replacement cannot be created beside the file
// the name leads to (kCannotCreate). Nothing when it could.
std::optional<Failure> WhyCannotReplace(const QString& name);

// How a replace ended: the new content in place and on the disk; the old
// file kept as it was; or the new content in place, but the system did not
// confirm that its folder's entry is on the disk (a power cut could still
// bring back the old file). Each failure has been reported by then.
// kHeld: unchanged, for another program held the file open past the waits.
enum class ReplaceResult { kReplaced, kUnchanged, kUnconfirmed, kHeld };

// What WhyCannotReplace finds out without making anything: what the system
// would refuse the write, a folder this process may not write, or another
// program holding the file open. For a dry run.
std::optional<Failure> WhyReplaceWouldFail(const QString& name);

// A replace of a file's content in two steps: Prepare() makes the new file
// beside the file the name leads to, which proves that the replace can be
// made before anything else is changed, and Commit() writes it and puts it in
// place as ReplaceFileContent does. A replacement never committed is removed.
class Replacement {
 public:
  // The file a name leads to, links followed, as a shell's redirection does.
  explicit Replacement(const QString& name);
  // The entry `name` of the folder `lock` holds, worked on through the lock's
  // handle on it: a file found once (the game), whose name is not looked up
  // again, so that a link put in its place since is replaced, not followed
  // out of the folder that was locked.
  Replacement(const FolderLock& lock, const QString& name);
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // What WhyCannotReplace says, but for the new file, which is kept.
  std::optional<Failure> Prepare();
  // Only after a Prepare() that succeeded. Exactly one message on failure.
  ReplaceResult Commit(QByteArrayView bytes, Reporter& reporter);

 private:
  const QString full_;    // for messages
  const QString target_;  // the file replaced, by its full path
  const platform::FolderRef folder_;
  const QString entry_;  // its name in folder_
  FreshFile file_;
  bool replacing_ = false;
};

// Replaces a file's content with `bytes` in one step that survives a power
// cut: the new content goes to a new file beside the file the name leads to
// (links followed), synced, then renamed over it, and the folder synced, all
// before it returns true. On any other outcome exactly one error message is
// shown: the old file stays as it was, but for a folder sync that failed
// after the rename (kUnconfirmed, which WriteOutputFile tells apart).
bool ReplaceFileContent(const QString& name, QByteArrayView bytes, Reporter& reporter);

// Writes a command's output: a device or a pipe directly, as a shell's
// redirection does (no replacement can be made beside them); anything else is
// replaced in one step as ReplaceFileContent does. Shows one error message on
// failure.
ReplaceResult WriteOutputFile(const QString& name, QByteArrayView bytes, Reporter& reporter);

}  // namespace orvandel
