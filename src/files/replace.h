#pragma once

#include <QByteArrayView>
#include <QString>

#include "core/status.h"
#include "files/folder_lock.h"
#include "files/fresh_file.h"

namespace orvandel {

// Why ReplaceFileContent could not replace `name`, found out for real and
// changing nothing: what the system would refuse the write (kWriteRefused,
// or kHeldOpen), or that the replacement cannot be created beside the file
// the name leads to (kCannotCreate). Done when it could.
Status WhyCannotReplace(const QString& name);

// What WhyCannotReplace finds out without making anything: what the system
// would refuse the write, a folder this process may not write, or another
// program holding the file open. For a dry run.
Status WhyReplaceWouldFail(const QString& name);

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
  Status Prepare();
  // Only after a Prepare() that succeeded. Done: the new content in place and
  // on the disk. kChangedUnconfirmed: in place, but the system did not
  // confirm that its folder's entry is on the disk (a power cut could still
  // bring back the old file). Any other failure leaves the old file as it
  // was: kHeldOpen where another program held it open past the waits.
  Status Commit(QByteArrayView bytes);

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
// before it is done. It fails as Prepare() and Commit() do.
Status ReplaceFileContent(const QString& name, QByteArrayView bytes);

// Writes a command's output: a device or a pipe directly, as a shell's
// redirection does (no replacement can be made beside them); anything else is
// replaced in one step as ReplaceFileContent does.
Status WriteOutputFile(const QString& name, QByteArrayView bytes);

}  // namespace orvandel
