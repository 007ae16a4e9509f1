// The file layer's system calls on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "files/console.h"
#include "files/folder_lock.h"
#include "files/invoked_program.h"
#include "files/platform.h"
#include "files/process_setup.h"

namespace orvandel {
namespace {

std::wstring NativePath(const QString& path) {
  return QDir::toNativeSeparators(path).toStdWString();
}

QString SystemReason(DWORD error) { return qt_error_string(static_cast<int>(error)); }

// The console's output code page before PrepareConsole, given back at exit: the
// console outlives the program.
UINT consoleCodePageBefore = 0;

void RestoreConsoleCodePage() { SetConsoleOutputCP(consoleCodePageBefore); }

}  // namespace

// Started through its own file: the program's folder tells all.
QString InvokedProgramPath(const QByteArray&) { return {}; }

QStringList ProgramArguments(int, char*[]) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> words(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  QStringList arguments;
  for (int i = 1; words && i < count; ++i) arguments << QString::fromWCharArray(words.get()[i]);
  return arguments;
}

// Windows has no file-size signal: a write past a limit fails by itself.
void PrepareProcessForFileWrites() {}

void PrepareConsole() {
  // Both streams carry exactly the bytes written: export's CR LF stays as it
  // is, and messages end lines as on Linux, which every Windows console shows.
  // Standard input, a settings file read as "-", keeps its CR LF the same way.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  consoleCodePageBefore = GetConsoleOutputCP();
  if (consoleCodePageBefore != 0 && consoleCodePageBefore != CP_UTF8 &&
      SetConsoleOutputCP(CP_UTF8)) {
    std::atexit(RestoreConsoleCodePage);
  }
}

QByteArray ConsoleBytes(const QString& text) { return text.toUtf8(); }

// A file name cannot hold a double quote, so quoting never needs escapes.
QString ShellWord(const QString& word) {
  static const QRegularExpression kPlain("^[A-Za-z0-9_@+=:,./\\\\-]+$");
  if (kPlain.match(word).hasMatch()) return word;
  return "\"" + word + "\"";
}

namespace platform {

// A replacement takes the folder's inherited permissions, as every new file
// there does; the read-only attribute is the one Windows keeps per file, and a
// read-only file is never replaced.
void KeepOwnerAndMode(const QString&, QFileDevice&) {}

void KeepGroupAndPermissions(QFileDevice&, QFileDevice&) {}

// Large pages on Windows need a privilege that players' accounts lack.
void PrepareBufferForRead(char*, qint64) {}

std::optional<QString> SyncToDisk(QFileDevice& file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
  if (handle == INVALID_HANDLE_VALUE) return SystemReason(ERROR_INVALID_HANDLE);
  if (!FlushFileBuffers(handle)) return SystemReason(GetLastError());
  return std::nullopt;
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces, so the
// folder lock is not needed for it.
LinkOutcome LinkWithoutReplacing(const QString& from, const QString& to, bool) {
  using Result = LinkOutcome::Result;
  const std::wstring source = NativePath(from);
  const std::wstring target = NativePath(to);
  const auto outcome = [](DWORD error) {
    const bool exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    return LinkOutcome{exists ? Result::kExists : Result::kFailed, SystemReason(error)};
  };
  if (CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) return {Result::kDone, {}};
  const DWORD linkError = GetLastError();
  if (linkError == ERROR_ALREADY_EXISTS || linkError == ERROR_FILE_EXISTS) {
    return outcome(linkError);
  }
  // File systems without hard links (FAT) still move without replacing.
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return {Result::kDone, {}};
  }
  return outcome(GetLastError());
}

// Windows has no sticky folders; its permissions are the folder's and the file's own.
std::optional<QString> StickyFolderRefusal(const QString&, const QString&) { return std::nullopt; }

// HeldOpenRefusal's probe opens the file for writing and deleting, which asks
// Windows all that these ask POSIX systems.
std::optional<QString> ReplaceRefusal(const QString&, const QString&) { return std::nullopt; }

std::optional<QString> HeldOpenRefusal(const QString& file) {
  // Opening for writing and deleting, sharing everything, fails exactly when
  // another handle forbids what the replace does; it changes nothing.
  const HANDLE handle = CreateFileW(NativePath(file).c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return std::nullopt;
  }
  if (GetLastError() != ERROR_SHARING_VIOLATION) return std::nullopt;
  return QString(
      "another program has it open (the game while it runs, or a virus scan); close the game "
      "first");
}

// Byte-range locks need a file: the folder's lock file.
LockHandle LockFolder(const QString& folder) {
  const std::wstring name = NativePath(QDir(folder).filePath(kFolderLockFile));
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoLock;
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
    CloseHandle(handle);
    return kNoLock;
  }
  return reinterpret_cast<LockHandle>(handle);
}

// Closing the handle ends its locks.
void UnlockFolder(LockHandle lock) {
  if (lock != kNoLock) CloseHandle(reinterpret_cast<HANDLE>(lock));
}

}  // namespace platform
}  // namespace orvandel
