// The file layer's system calls on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "files/console.h"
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

// The replacement takes the old file's owner and group where this process may
// set them (root, or a group of its own), then its mode bits, which a change of
// owner may have cleared.
void KeepOwnerAndMode(const QString& path, QFileDevice& replacement) {
  const int handle = replacement.handle();
  struct stat old {};
  if (handle < 0 || ::stat(QFile::encodeName(path).constData(), &old) != 0) return;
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

std::optional<QString> SyncToDisk(QFileDevice& file) {
  if (::fsync(file.handle()) != 0) return qt_error_string(errno);
  return std::nullopt;
}

LinkOutcome LinkWithoutReplacing(const QString& from, const QString& to) {
  using Result = LinkOutcome::Result;
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::link(source.constData(), target.constData()) == 0) return {Result::kDone, {}};
  if (errno != EEXIST) {
    // File systems without hard links may still rename without replacing.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
      return {Result::kDone, {}};
    }
  }
  const int error = errno;
  return {error == EEXIST ? Result::kExists : Result::kFailed, qt_error_string(error)};
}

std::optional<QString> StickyFolderRefusal(const QString& file, const QString& folder) {
  struct stat fileStatus {};
  struct stat folderStatus {};
  const uid_t me = ::geteuid();
  if (::stat(QFile::encodeName(file).constData(), &fileStatus) == 0 &&
      ::stat(QFile::encodeName(folder).constData(), &folderStatus) == 0 &&
      (folderStatus.st_mode & S_ISVTX) && me != 0 && me != fileStatus.st_uid &&
      me != folderStatus.st_uid) {
    return QString("Operation not permitted (a sticky folder, and the file is another user's)");
  }
  return std::nullopt;
}

// POSIX systems replace a file that others hold open; they keep the old one.
std::optional<QString> HeldOpenRefusal(const QString&) { return std::nullopt; }

// The permission bits, checked before, tell it.
std::optional<QString> ReplaceRefusal(const QString&, const QString&) { return std::nullopt; }

LockHandle LockFolder(const QString& folder) {
  const int handle =
      ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return kNoLock;
  int locked = -1;
  do {
    locked = ::flock(handle, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(handle);
    return kNoLock;
  }
  return handle;
}

void UnlockFolder(LockHandle lock) {
  if (lock != kNoLock) ::close(static_cast<int>(lock));
}

}  // namespace platform
}  // namespace orvandel
