#pragma once

#include <QFile>
#include <QFileDevice>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/status.h"
#include "files/folder_lock.h"
#include "files/folder_ref.h"
#include "files/paths.h"

// The few file calls in which POSIX systems and Windows differ. Each system
// has its own implementation file, chosen by the build; nothing above the file
// layer sees them.
namespace orvandel::platform {

// Each call gives a Status: done, or the system's reason why not as a
// failure (kFailed) whose caller says what it was for. A few calls tell
// apart that the name they were to make exists already (kExists), and that
// another program held a file open for longer than they waited (kHeldOpen,
// with words that say so).

// The handle a held lock gives its folder's calls, or kNoLock.
LockHandle FolderHandleOf(LockHandle lock);

// Creates the new file `name` in `folder` for writing, never one that exists
// (kExists then), as any new file is made there (the umask, the folder's
// inherited access rules); `file` is open on it when done.
Status CreateNewIn(const FolderRef& folder, const QString& name, QFile& file);

// Opens the regular file `name` of `folder` for reading, unbuffered.
Status OpenToReadIn(const FolderRef& folder, const QString& name, QFile& file);

// Removes the closed file `name` of `folder`.
Status RemoveIn(const FolderRef& folder, const QString& name);

// ReplaceByRename, HardLink and RenameWithoutReplacing (below), for entries
// of `folder`.
Status ReplaceByRenameIn(const FolderRef& folder, const QString& from, const QString& to);
Status HardLinkIn(const FolderRef& folder, const QString& from, const QString& to);
Status RenameWithoutReplacingIn(const FolderRef& folder, const QString& from, const QString& to,
                                const FolderLock& folderLock);

// Gives the replacement, open as `replacement`, the owner, group and mode of
// the file `name` of `folder`, where the system keeps them per file and
// allows it.
void KeepOwnerAndMode(const FolderRef& folder, const QString& name, QFileDevice& replacement);

// Gives a backup the original's permission bits and, where allowed, its group.
void KeepGroupAndPermissions(QFileDevice& original, QFileDevice& backup);

// Readies a fresh buffer of `size` bytes that a read is about to fill: where
// the system offers huge pages, the buffer takes them, so that it is supplied
// in a few steps rather than one fault per small page, which costs more than
// the copying. Advice only: the buffer works either way.
void PrepareBufferForRead(char* data, qint64 size);

// The boundary a buffer of `size` bytes starts on for PrepareBufferForRead to
// give it whole huge pages; 0 where it would take none.
qint64 HugePageBoundary(qint64 size);

// On Windows, any program may hold a file open for moments without letting
// others change it: a virus scanner opens every new or changed program so.
// The calls below that change, link or open a file wait such a hold out, a
// few seconds in all, before they give up with kHeld. POSIX systems have no
// such holds.

// The name `name` has in the existing `folder` as the folder lists it, where
// the drive takes names in any letter case (FAT, exFAT, NTFS, network
// shares, FUSE): there the system may give each spelling a file of its own
// (fusefat, another inode), so one spelling must stand for all. The exact
// name where it is listed; elsewhere `name` as it is.
QString ListedName(const QString& folder, const QString& name);

// An existing folder's full path, links resolved already, with each name as
// ListedName gives it.
QString ListedSpelling(const QString& folder);

// The full path of the existing file or folder that `path` leads to, where
// the system tells it itself (Windows: through symbolic links, junctions and
// the links Wine shows of the system beneath, in each name's letter case);
// nothing where it does not, and then the path is resolved a name at a time.
std::optional<QString> FinalPath(const QString& path);

// What the error code of the call that failed last on this thread says (POSIX:
// errno; Windows: GetLastError()), asked at once after a call of QFile's or
// the C library's that failed.
Cause CauseOfLastError();

// The size of the open `file`, asked of the system: QFile's size() gives 0
// where the system cannot tell, which would pass for an empty file.
Result<qint64> SizeOf(QFileDevice& file);

// Flushes a file's data to the disk.
Status SyncToDisk(QFileDevice& file);

// Flushes a folder's entries to the disk: the names made, renamed or removed
// in it so far. Done also where the system cannot sync a folder (it keeps
// them in order, or offers no way), as nothing more can be done there.
Status SyncFolder(const FolderRef& folder);

// Opens `file` for reading.
Status OpenToRead(QFile& file);

// Removes the closed file `path`.
Status RemoveFile(const QString& path);

// Whether `a` and `b` name one existing file (links followed), told by the
// system's identity of the file (device and inode, volume and file index) at
// any path length. kDifferent also when either does not exist; kCannotTell
// when the system cannot say (no access, a name too long, a link loop).
Sameness CompareFiles(const QString& a, const QString& b);

// Moves the closed file `from` over `to`, replacing it if it exists: one step
// in which `to` names either the old file or the new one.
Status ReplaceByRename(const QString& from, const QString& to);

// Gives the closed file `from` a second name `to`, only if nothing of that
// name exists (kExists then). Fails where the file system has no hard links.
Status HardLink(const QString& from, const QString& to);

// Renames the closed file `from` to `to` only if nothing of that name exists
// by then (kExists then). Where the file system has no rename that refuses to
// replace (FAT and exFAT through FUSE), a plain rename follows a check that
// nothing of that name exists, but only while `folderLock`, the caller's lock
// of the folder of `to`, is held: it keeps this program's own runs from doing
// the same meanwhile.
Status RenameWithoutReplacing(const QString& from, const QString& to, const FolderLock& folderLock);

// Whether the system would let this process replace the existing `file` in
// `folder` by a new file, although neither is read-only: failed, with the
// reason, for a sticky folder where the file is another user's.
Status StickyFolderAllows(const QString& file, const QString& folder);

// Whether the system would let this process replace `file` in `folder` by a
// replacement, asked without changing either. Failed, with the reason, for
// writing not allowed to its effective ids, a file that cannot be opened for
// writing (immutable, append-only, on a read-only mount), a folder whose
// entries cannot be replaced (append-only, immutable), or a file that is a
// mount point. A file that does not exist is only asked about its folder. On
// Windows: failed when the file cannot be opened for writing and deleting for
// lack of access (its access rules, or a file the system keeps from changes).
Status ReplaceAllowed(const QString& file, const QString& folder);

// Whether this process may make and rename files in `folder`, asked without
// making one (its effective ids, a read-only mount). Done where the system
// cannot tell without making a file (Windows' access rules).
Status FolderWritable(const QString& folder);

// Whether no other program stops a replace of the existing `file`: kHeld,
// with the reason, when one holds the file open for longer than a virus scan
// does (the game while it runs). Done where open files can be replaced.
Status NotHeldOpen(const QString& file);

// Takes the lock at once, without waiting: the lock's handle; kHeldOpen
// while another process holds it; kMissing where there is no such folder
// (nothing can be changed in it either); else a failure with the system's
// reason why the folder cannot be locked. `folder` names the folder as it
// was found, without links: on Linux one that a link has taken the place of
// since is not locked, and the reason says so.
Result<LockHandle> TryLockFolder(const QString& folder);
void UnlockFolder(LockHandle lock);

}  // namespace orvandel::platform
