#pragma once

#include <QFileDevice>
#include <QString>
#include <cstdint>
#include <optional>

// The few file calls in which POSIX systems and Windows differ. Each system
// has its own implementation file, chosen by the build; nothing above the file
// layer sees them.
namespace orvandel::platform {

// Gives the replacement, open as `replacement`, the owner, group and mode of
// the file at `path`, where the system keeps them per file and allows it.
void KeepOwnerAndMode(const QString& path, QFileDevice& replacement);

// Gives a backup the original's permission bits and, where allowed, its group.
void KeepGroupAndPermissions(QFileDevice& original, QFileDevice& backup);

// Readies a fresh buffer of `size` bytes that a read is about to fill: where
// the system offers huge pages, the buffer takes them, so that it is supplied
// in a few steps rather than one fault per small page, which costs more than
// the copying. Advice only: the buffer works either way.
void PrepareBufferForRead(char* data, qint64 size);

// Flushes a file's data to the disk: the system's reason when it cannot.
std::optional<QString> SyncToDisk(QFileDevice& file);

struct LinkOutcome {
  enum class Result { kDone, kExists, kFailed };
  Result result = Result::kFailed;
  QString reason;
};

// Puts the closed file `from` in place as `to` only if nothing of that name
// exists by then. Where the file system has neither hard links nor a rename
// that refuses to replace (FAT and exFAT through FUSE), a plain rename follows
// a check that nothing of that name exists, but only when `folderLocked`: the
// caller holds the folder lock of `to`, which keeps this program's own runs
// from doing the same meanwhile.
LinkOutcome LinkWithoutReplacing(const QString& from, const QString& to, bool folderLocked);

// Why the system would refuse to replace the existing `file` in `folder` by a
// new file, although neither is read-only: a sticky folder where the file is
// another user's. Nothing when it would not refuse for that reason.
std::optional<QString> StickyFolderRefusal(const QString& file, const QString& folder);

// Why the system would refuse this process a write of `file` in `folder` by
// a replacement, asked without changing either: writing not allowed to its
// effective ids, a file that cannot be opened for writing (immutable,
// append-only, on a read-only mount), a folder whose entries cannot be
// replaced (append-only, immutable), or a file that is a mount point. A file
// that does not exist is only asked about its folder. Nothing when the system
// would not refuse for one of these reasons. On Windows: the file cannot be
// opened for writing and deleting for lack of access (its access rules, or a
// file the system keeps from changes).
std::optional<QString> ReplaceRefusal(const QString& file, const QString& folder);

// Why another program stops a replace of the existing `file` right now: it
// holds the file open (the game while it runs, a virus scan). Nothing when
// none does, or where open files can be replaced.
std::optional<QString> HeldOpenRefusal(const QString& file);

// An exclusive lock on a folder, held between processes until UnlockFolder,
// which leaves nothing in the folder.
using LockHandle = std::intptr_t;
inline constexpr LockHandle kNoLock = -1;

// Takes the lock at once, without waiting: no handle and `busy` while
// another process holds it; no handle where the folder cannot be locked.
struct LockAttempt {
  LockHandle handle = kNoLock;
  bool busy = false;
};
LockAttempt TryLockFolder(const QString& folder);
void UnlockFolder(LockHandle lock);

}  // namespace orvandel::platform
