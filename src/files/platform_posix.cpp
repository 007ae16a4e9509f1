// The file layer's system calls on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "files/console.h"
#include "files/folder_lock.h"
#include "files/invoked_program.h"
#include "files/platform.h"
#include "files/process_setup.h"

namespace orvandel {
namespace {

// What execvp searches when PATH is not set at all.
constexpr char kDefaultSearchPath[] = "/bin:/usr/bin";

QString Absolute(const QByteArray& path) {
  return QDir::cleanPath(QFileInfo(QFile::decodeName(path)).absoluteFilePath());
}

}  // namespace

QString InvokedProgramPath(const QByteArray& argv0) {
  if (argv0.isEmpty()) return {};
  if (argv0.contains('/')) return Absolute(argv0);
  const char* const path = std::getenv("PATH");
  const QByteArray searchPath = path ? QByteArray(path) : QByteArray(kDefaultSearchPath);
  for (const QByteArray& folder : searchPath.split(':')) {
    // An empty entry is the current directory, as for the shell.
    const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + argv0;
    const QFileInfo info(QFile::decodeName(candidate));
    if (info.isFile() && info.isExecutable()) return Absolute(candidate);
  }
  return {};
}

QStringList ProgramArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void PrepareProcessForFileWrites() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void PrepareConsole() {}

QByteArray ConsoleBytes(const QString& text) { return text.toLocal8Bit(); }

QString ShellWord(const QString& word) {
  static const QRegularExpression kPlain("^[A-Za-z0-9_@%+=:,./-]+$");
  if (kPlain.match(word).hasMatch()) return word;
  return "'" + QString(word).replace("'", "'\\''") + "'";
}

namespace platform {
namespace {

// A rename flag the file system does not know, as against a refusal.
bool NoRenameFlags(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

Cause CauseOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return Cause::kNoAccess;
    case EROFS:
      return Cause::kReadOnlyDrive;
    case ENOSPC:
    case EDQUOT:
      return Cause::kDriveFull;
    default:
      return Cause::kUnknown;
  }
}

// A call that failed with `error`, in the system's words.
Status Failed(int error) { return Status::Failed(qt_error_string(error), CauseOf(error)); }

// A refusal with a note on the file's flags, which tell why where it has one.
Status Refused(int error, const QString& flagsNote) {
  return flagsNote.isEmpty()
             ? Failed(error)
             : Status::Failed(qt_error_string(error) + flagsNote, Cause::kUnchangeable);
}

// A failed call's status: kExists where the name it was to make exists.
Status FailedOrExists(int error) {
  return error == EEXIST ? Status::Exists(qt_error_string(error)) : Failed(error);
}

// The file's immutable and append-only flags as a note for a refusal, where
// the file system keeps them.
QString FlagsNote(const QByteArray& path, const char* what) {
#ifdef FS_IOC_GETFLAGS
  const int handle = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return {};
  int flags = 0;
  const bool known = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(handle);
  if (known && (flags & FS_IMMUTABLE_FL)) return QString(" (%1 is immutable)").arg(what);
  if (known && (flags & FS_APPEND_FL)) return QString(" (%1 is append-only)").arg(what);
#endif
  return {};
}

// The mount that a path lies on; by device where the system does not tell.
std::optional<std::uint64_t> MountOf(const QByteArray& path) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.constData(), 0, STATX_MNT_ID, &status) != 0) return std::nullopt;
  if (status.stx_mask & STATX_MNT_ID) return status.stx_mnt_id;
  return (std::uint64_t{status.stx_dev_major} << 32) | status.stx_dev_minor;
}

// Where an entry of a folder is named for the *at calls: by the folder's
// handle and the entry's name, or by its path.
struct At {
  int folder;
  QByteArray name;
};
At Entry(const FolderRef& folder, const QString& name) {
  if (folder.handle != kNoLock) return {static_cast<int>(folder.handle), QFile::encodeName(name)};
  return {AT_FDCWD, QFile::encodeName(folder.path.isEmpty() ? name : folder.PathOf(name))};
}

}  // namespace

// The replacement takes the old file's owner and group where this process may
// set them (root, or a group of its own), then its mode bits, which a change of
// owner may have cleared.
void KeepOwnerAndMode(const FolderRef& folder, const QString& name, QFileDevice& replacement) {
  const int handle = replacement.handle();
  const At at = Entry(folder, name);
  struct stat old {};
  if (handle < 0 || ::fstatat(at.folder, at.name.constData(), &old, 0) != 0) return;
  if (::fchown(handle, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(handle, static_cast<uid_t>(-1), old.st_gid);
  }
  ::fchmod(handle, old.st_mode & 07777);
}

// Never set-id bits, which would lend another user's rights to this process's copy.
void KeepGroupAndPermissions(QFileDevice& original, QFileDevice& backup) {
  struct stat status {};
  if (::fstat(original.handle(), &status) != 0) return;
  [[maybe_unused]] const int ignored =
      ::fchown(backup.handle(), static_cast<uid_t>(-1), status.st_gid);
  ::fchmod(backup.handle(), status.st_mode & 0777);
}

namespace {
// Huge pages of 2 MiB go with pages of 4 KiB (x86-64, most ARM64 systems).
constexpr qint64 kHugePage = qint64{2} << 20;
}  // namespace

qint64 HugePageBoundary([[maybe_unused]] qint64 size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (size >= kHugePage && ::sysconf(_SC_PAGESIZE) == 4096) return kHugePage;
#endif
  return 0;
}

void PrepareBufferForRead([[maybe_unused]] char* data, [[maybe_unused]] qint64 size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t start = (address + page - 1) / page * page;
  const std::uintptr_t end = (address + static_cast<std::uintptr_t>(size)) / page * page;
  if (page == 0 || end < start + static_cast<std::uintptr_t>(kHugePage)) return;
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

namespace {

// Drives that take a name in any letter case.
bool IgnoresCase(const QByteArray& folder) {
  struct statfs info {};
  if (::statfs(folder.constData(), &info) != 0) return false;
  switch (static_cast<std::uint32_t>(info.f_type)) {
    case 0x65735546:  // FUSE: fusefat, exfat-fuse, ntfs-3g
    case 0x4d44:      // FAT
    case 0x2011BAB0:  // exFAT
    case 0x5346544e:  // NTFS
    case 0x7366746e:  // ntfs3
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x517B:      // SMB
      return true;
    default:
      return false;
  }
}

QByteArray LowerAsciiBytes(QByteArray text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

QString ListedName(const QString& folder, const QString& name) {
  const QByteArray path = QFile::encodeName(folder);
  if (!IgnoresCase(path)) return name;
  DIR* const listing = ::opendir(path.constData());
  if (!listing) return name;
  const QByteArray wanted = QFile::encodeName(name);
  const QByteArray lowered = LowerAsciiBytes(wanted);
  std::optional<QByteArray> listed;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray candidate(entry->d_name);
    if (candidate == wanted) {
      listed = candidate;
      break;
    }
    // Byte order, so that every spelling picks the same entry.
    if (LowerAsciiBytes(candidate) == lowered && (!listed || candidate < *listed)) {
      listed = candidate;
    }
  }
  ::closedir(listing);
  return listed ? QFile::decodeName(*listed) : name;
}

// Names are resolved a name at a time here: that tells where a link that
// leads nowhere would lead, and keeps a ".." after a link as the system takes it.
std::optional<QString> FinalPath(const QString&) { return std::nullopt; }

QString ListedSpelling(const QString& folder) {
  const QStringList names = folder.split('/', Qt::SkipEmptyParts);
  QString path = "/";
  for (const QString& name : names) {
    path += ListedName(path, name);
    path += '/';
  }
  if (path.size() > 1) path.chop(1);
  return path;
}

Cause CauseOfLastError() { return CauseOf(errno); }

Result<qint64> SizeOf(QFileDevice& file) {
  struct stat status {};
  if (::fstat(file.handle(), &status) != 0) return Failed(errno);
  return qint64{status.st_size};
}

Status SyncToDisk(QFileDevice& file) {
  if (::fsync(file.handle()) != 0) return Failed(errno);
  return Status::Done();
}

Status SyncFolder(const FolderRef& folder) {
  // A locked folder is synced through the handle its lock holds.
  const bool own = folder.handle == kNoLock;
  const int handle =
      own ? ::open(QFile::encodeName(folder.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
          : static_cast<int>(folder.handle);
  if (handle < 0) return Failed(errno);
  const int synced = ::fsync(handle);
  const int error = errno;
  if (own) ::close(handle);
  // A file system that cannot sync a folder says so: nothing more to do there.
  if (synced != 0 && error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
    return Failed(error);
  }
  return Status::Done();
}

LockHandle FolderHandleOf(LockHandle lock) { return lock; }

Status CreateNewIn(const FolderRef& folder, const QString& name, QFile& file) {
  const At at = Entry(folder, name);
  const int handle = ::openat(at.folder, at.name.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (handle < 0) return FailedOrExists(errno);
  // Unbuffered: a full disk or a size limit must fail the write itself, not
  // a flush that nothing would check.
  if (!file.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                 QFileDevice::AutoCloseHandle)) {
    ::close(handle);
    return Status::Failed(file.errorString(), CauseOfLastError());
  }
  return Status::Done();
}

Status OpenToReadIn(const FolderRef& folder, const QString& name, QFile& file) {
  const At at = Entry(folder, name);
  // Not blocking: a pipe put in the file's place must not hold the program.
  const int handle =
      ::openat(at.folder, at.name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return Failed(errno);
  struct stat status {};
  const int error = ::fstat(handle, &status) != 0 ? errno
                    : S_ISDIR(status.st_mode)     ? EISDIR
                    : !S_ISREG(status.st_mode)    ? ENXIO
                                                  : 0;
  if (error != 0 || !file.open(handle, QIODevice::ReadOnly | QIODevice::Unbuffered,
                               QFileDevice::AutoCloseHandle)) {
    ::close(handle);
    return error != 0 ? Failed(error) : Status::Failed(file.errorString(), CauseOfLastError());
  }
  return Status::Done();
}

Status RemoveIn(const FolderRef& folder, const QString& name) {
  const At at = Entry(folder, name);
  if (::unlinkat(at.folder, at.name.constData(), 0) != 0) return FailedOrExists(errno);
  return Status::Done();
}

Status ReplaceByRenameIn(const FolderRef& folder, const QString& from, const QString& to) {
  const At source = Entry(folder, from);
  const At target = Entry(folder, to);
  if (::renameat(source.folder, source.name.constData(), target.folder, target.name.constData()) !=
      0) {
    return Failed(errno);
  }
  return Status::Done();
}

Status HardLinkIn(const FolderRef& folder, const QString& from, const QString& to) {
  const At source = Entry(folder, from);
  const At link = Entry(folder, to);
  if (::linkat(source.folder, source.name.constData(), link.folder, link.name.constData(), 0) ==
      0) {
    return Status::Done();
  }
  return FailedOrExists(errno);
}

Status RenameWithoutReplacingIn(const FolderRef& folder, const QString& from, const QString& to,
                                const FolderLock& folderLock) {
  const At source = Entry(folder, from);
  const At target = Entry(folder, to);
  if (::renameat2(source.folder, source.name.constData(), target.folder, target.name.constData(),
                  RENAME_NOREPLACE) == 0) {
    return Status::Done();
  }
  const int renameError = errno;
  if (!NoRenameFlags(renameError) || !folderLock.Held()) return FailedOrExists(renameError);
  // FAT and exFAT through FUSE have no such rename: under the folder lock
  // nothing of this program's can make `to` between the check and the rename.
  struct stat existing {};
  if (::fstatat(target.folder, target.name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    return FailedOrExists(EEXIST);
  }
  if (errno != ENOENT) return FailedOrExists(errno);
  if (::renameat(source.folder, source.name.constData(), target.folder, target.name.constData()) !=
      0) {
    return FailedOrExists(errno);
  }
  return Status::Done();
}

// The calls by full paths: entries of no folder in particular.
Status ReplaceByRename(const QString& from, const QString& to) {
  return ReplaceByRenameIn({}, from, to);
}

Status HardLink(const QString& from, const QString& to) { return HardLinkIn({}, from, to); }

Status RenameWithoutReplacing(const QString& from, const QString& to,
                              const FolderLock& folderLock) {
  return RenameWithoutReplacingIn({}, from, to, folderLock);
}

Status StickyFolderAllows(const QString& file, const QString& folder) {
  struct stat fileStatus {};
  struct stat folderStatus {};
  const uid_t me = ::geteuid();
  if (::stat(QFile::encodeName(file).constData(), &fileStatus) == 0 &&
      ::stat(QFile::encodeName(folder).constData(), &folderStatus) == 0 &&
      (folderStatus.st_mode & S_ISVTX) && me != 0 && me != fileStatus.st_uid &&
      me != folderStatus.st_uid) {
    return Status::Failed(
        "Operation not permitted (a sticky folder, and the file is another user's)",
        Cause::kNoAccess);
  }
  return Status::Done();
}

Status ReplaceAllowed(const QString& file, const QString& folder) {
  const QByteArray filePath = QFile::encodeName(file);
  const QByteArray folderPath = QFile::encodeName(folder);
  // Entries of an append-only or immutable folder cannot be replaced or
  // removed, although a new file can be made there.
  const QString folderNote = FlagsNote(folderPath, "the folder");
  if (!folderNote.isEmpty()) {
    return Status::Failed(qt_error_string(EPERM) + folderNote, Cause::kUnchangeable);
  }
  struct stat status {};
  if (::stat(filePath.constData(), &status) != 0) return Status::Done();
  // As the write asks: by this process's effective ids.
  if (::faccessat(AT_FDCWD, filePath.constData(), W_OK, AT_EACCESS) != 0) {
    const int error = errno;
    return Refused(error, FlagsNote(filePath, "the file"));
  }
  // Opened for writing, neither cut nor appended to, the file stays as it is;
  // an immutable or append-only one is refused, as the replace would be. A
  // running program's file (ETXTBSY) can still be replaced.
  const int handle = ::open(filePath.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0 && errno != ETXTBSY) {
    const int error = errno;
    return Refused(error, FlagsNote(filePath, "the file"));
  }
  if (handle >= 0) ::close(handle);
  // A file mounted over (a bind mount, as containers make) cannot be renamed over.
  const std::optional<std::uint64_t> fileMount = MountOf(filePath);
  const std::optional<std::uint64_t> folderMount = MountOf(folderPath);
  if (fileMount && folderMount && *fileMount != *folderMount) {
    return Status::Failed(qt_error_string(EBUSY) + " (the file is a mount point)");
  }
  return Status::Done();
}

Status FolderWritable(const QString& folder) {
  if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
    return Failed(errno);
  }
  return Status::Done();
}

// POSIX systems replace a file that others hold open; they keep the old one.
Status NotHeldOpen(const QString&) { return Status::Done(); }

Status OpenToRead(QFile& file) {
  if (!file.open(QIODevice::ReadOnly))
    return Status::Failed(file.errorString(), CauseOfLastError());
  return Status::Done();
}

Status RemoveFile(const QString& path) { return RemoveIn({}, path); }

Sameness CompareFiles(const QString& a, const QString& b) {
  // The error of a stat of `path`, or 0.
  const auto status = [](const QString& path, struct stat& info) {
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? 0 : errno;
  };
  struct stat first {};
  struct stat second {};
  const int firstError = status(a, first);
  const int secondError = status(b, second);
  // A file that does not exist is not the same as any.
  const auto missing = [](int error) { return error == ENOENT || error == ENOTDIR; };
  if (missing(firstError) || missing(secondError)) return Sameness::kDifferent;
  if (firstError != 0 || secondError != 0) return Sameness::kCannotTell;
  const bool same = first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return same ? Sameness::kSame : Sameness::kDifferent;
}

namespace {

struct FoundFolder {
  int handle = -1;
  int error = 0;         // where there is no handle
  bool linkNow = false;  // it opens, but only through a link
};

// The folder as it was found, which names it without links: a link put in the
// place of one of its folders since then would lead the lock, and every step
// taken through it, to another folder. Where the system cannot open without
// following links (before Linux 5.6, or a sandbox that forbids the call), the
// folder is opened as named.
FoundFolder OpenFoundFolder(const QByteArray& folder) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#if defined(__linux__) && defined(SYS_openat2)
  open_how how{};
  how.flags = kFlags;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long found = ::syscall(SYS_openat2, AT_FDCWD, folder.constData(), &how, sizeof how);
  if (found >= 0) return {static_cast<int>(found)};
  const int refused = errno;
  if (refused != ENOSYS && refused != EPERM && refused != ELOOP) return {-1, refused};
  if (refused == ELOOP) {
    // A folder named through a link that leads nowhere is no folder: only one
    // that the link leads to tells of a swap.
    const int named = ::open(folder.constData(), kFlags);
    if (named < 0) return {-1, errno};
    ::close(named);
    return {-1, ELOOP, true};
  }
#endif
  const int named = ::open(folder.constData(), kFlags);
  return {named, named < 0 ? errno : 0};
}

}  // namespace

Result<LockHandle> TryLockFolder(const QString& folder) {
  const FoundFolder found = OpenFoundFolder(QFile::encodeName(folder));
  if (found.linkNow) {
    return Status::Failed(
        "one of its folders is a link now, which it was not when the game was found");
  }
  if (found.handle < 0) {
    if (found.error == ENOENT || found.error == ENOTDIR) return Status(Status::Kind::kMissing);
    return Failed(found.error);
  }
  const int handle = found.handle;
  int locked = -1;
  do {
    locked = ::flock(handle, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return LockHandle{handle};
  const int error = errno;
  ::close(handle);
  if (error == EWOULDBLOCK) return Status::Held(qt_error_string(error));
  return Failed(error);
}

void UnlockFolder(LockHandle lock) {
  if (lock != kNoLock) ::close(static_cast<int>(lock));
}

}  // namespace platform
}  // namespace orvandel
