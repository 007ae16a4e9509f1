// The file layer's system calls on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <winternl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/console.h"
#include "files/folder_lock.h"
#include "files/invoked_program.h"
#include "files/platform.h"
#include "files/process_setup.h"

namespace orvandel {
namespace {

// The file through which a game folder is locked. It exists only while a lock
// is held: the system deletes it when its handle closes, also when the process
// holding it ends in any way.
constexpr char kFolderLockFile[] = "orvandel.lock";

// A path for the calls below, which limit plain paths to 260 characters: a
// full path gets the prefix that lifts the limit, as Qt's own calls give it.
// The system takes such a path as it stands, so it is cleaned first.
std::wstring NativePath(const QString& path) {
  const QString native = QDir::toNativeSeparators(path);
  if (native.startsWith(R"(\\?\)") || native.startsWith(R"(\\.\)")) return native.toStdWString();
  const QString clean = QDir::toNativeSeparators(QDir::cleanPath(path));
  if (clean.startsWith(R"(\\)")) return (R"(\\?\UNC\)" + clean.mid(2)).toStdWString();
  const bool onDrive =
      clean.size() >= 3 && clean[0].isLetter() && clean[1] == ':' && clean[2] == '\\';
  if (onDrive) return (R"(\\?\)" + clean).toStdWString();
  return native.toStdWString();
}

// The system's own words for a Windows error code, in the user's language.
QString SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(text, &LocalFree);
  if (size == 0) return QString("Windows error %1").arg(error);
  return QString::fromWCharArray(text, static_cast<qsizetype>(size)).trimmed();
}

// The storage quota used up: ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr DWORD kQuotaExceeded = 1295;

Cause CauseOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return Cause::kNoAccess;
    case ERROR_WRITE_PROTECT:
      return Cause::kReadOnlyDrive;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kQuotaExceeded:
      return Cause::kDriveFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Cause::kHeldByProgram;
    default:
      return Cause::kUnknown;
  }
}

// A call that failed with `error`, in the system's words.
Status Failed(DWORD error) { return Status::Failed(SystemReason(error), CauseOf(error)); }

// A failed call's status: kExists where the name it was to make exists.
Status StatusOf(DWORD error) {
  const bool exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  return exists ? Status::Exists(SystemReason(error)) : Failed(error);
}

// Opens `file` for writing and deleting, as a replace needs it, sharing
// everything: only another handle that forbids that, or the file's own access
// rules, make it fail. Changes nothing. The error, or ERROR_SUCCESS.
DWORD ReplaceProbe(const QString& file) {
  const HANDLE handle = CreateFileW(NativePath(file).c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

// What the held-open check and every call that waits out a hold say at last.
constexpr char kHeldReason[] =
    "another program has it open (the game while it runs, or a virus scan); close the game first";

// How long a hold is waited out: a virus scan opens a new or changed program
// for a moment, and so may any program that watches folders. Tries follow at
// growing spaces, as long-lived Windows tools make them, about 5 s in all;
// the game, which holds its executable while it runs, outlasts them.
constexpr DWORD kFirstHoldWaitMilliseconds = 50;
constexpr DWORD kLongestHoldWaitMilliseconds = 500;
constexpr DWORD kHoldWaitMilliseconds = 5000;

// Opens `file` for reading, sharing everything, as a copy reads it. Changes
// nothing. The error, or ERROR_SUCCESS.
DWORD ReadProbe(const QString& file) {
  const HANDLE handle = CreateFileW(NativePath(file).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

// Whether a call on `files` failed with `error` because another program holds
// one of them open: a sharing violation, or the access denied that a move
// over a file held open gives, where one of them cannot be opened for a
// replace for sharing: `probe` opens a file as ReplaceProbe does, by its path
// or by its name in a locked folder.
template <typename Probe>
bool HeldError(DWORD error, std::initializer_list<QString> files, Probe probe) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  return std::any_of(files.begin(), files.end(), [&](const QString& file) {
    return !file.isEmpty() && probe(file) == ERROR_SHARING_VIOLATION;
  });
}

bool HeldError(DWORD error, std::initializer_list<QString> files) {
  return HeldError(error, files, ReplaceProbe);
}

// Calls `attempt`, which gives ERROR_SUCCESS or the error, again while
// `held(error)` says another program holds a file open, until the hold is
// waited out. The last error, or ERROR_SUCCESS.
template <typename Attempt, typename Held>
DWORD WaitingOutHolds(Attempt attempt, Held held) {
  DWORD waited = 0;
  DWORD wait = kFirstHoldWaitMilliseconds;
  for (;;) {
    const DWORD error = attempt();
    if (error == ERROR_SUCCESS || waited >= kHoldWaitMilliseconds || !held(error)) return error;
    Sleep(wait);
    waited += wait;
    wait = std::min(2 * wait, kLongestHoldWaitMilliseconds);
  }
}

// The status of a call on `files` whose last try failed with `error`.
template <typename Probe>
Status StatusOf(DWORD error, std::initializer_list<QString> files, Probe probe) {
  if (error == ERROR_SUCCESS) return Status::Done();
  if (HeldError(error, files, probe)) return Status::Held(kHeldReason);
  return StatusOf(error);
}

Status StatusOf(DWORD error, std::initializer_list<QString> files) {
  return StatusOf(error, files, ReplaceProbe);
}

// A call on `files` by `attempt`, which gives ERROR_SUCCESS or the error,
// with holds of any of them waited out.
template <typename Attempt, typename Probe>
Status WaitingOutHoldsOf(std::initializer_list<QString> files, Attempt attempt, Probe probe) {
  const DWORD error =
      WaitingOutHolds(attempt, [&](DWORD error) { return HeldError(error, files, probe); });
  return StatusOf(error, files, probe);
}

// A move or link of `from` to `to`, by `call`, a system call that returns
// nonzero when done, with holds of either file waited out.
template <typename Call>
Status MoveWaitingOutHolds(const QString& from, const QString& to, Call call) {
  return WaitingOutHoldsOf(
      {from, to}, [&] { return call() ? ERROR_SUCCESS : GetLastError(); }, ReplaceProbe);
}

// A file's identity, links followed: the volume and the index on it.
struct FileIdentity {
  DWORD error = ERROR_SUCCESS;
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
};

// Opens a file or folder only to ask about it, links followed: backup
// semantics open folders too; no access asked, so no other program's handle
// stands in the way.
HANDLE OpenToAskAbout(const QString& path) {
  const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  return CreateFileW(NativePath(full).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileIdentity Identify(const QString& path) {
  const HANDLE handle = OpenToAskAbout(path);
  if (handle == INVALID_HANDLE_VALUE) return {GetLastError()};
  BY_HANDLE_FILE_INFORMATION info;
  const bool got = GetFileInformationByHandle(handle, &info);
  const DWORD error = got ? ERROR_SUCCESS : GetLastError();
  CloseHandle(handle);
  if (!got) return {error};
  return {ERROR_SUCCESS, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Whether `path` names no file, so that it is the same as none: a name that no
// file can have counts too.
bool Missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME;
}

// Whether a folder lists `name`: also a file being deleted, which no call can open.
bool Listed(const std::wstring& name) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// A handle that closes itself; null for none.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// What a held lock keeps open: the lock file, and the folder itself, which its
// calls "In" go through. The folder's handle shares no deleting, so nothing
// can rename or remove the folder meanwhile; it is null where the folder
// would not open, and then those calls go by its path.
struct HeldLock {
  OwnedHandle file;
  OwnedHandle folder;  // closed first, as declared last
};

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD ErrorOf(NTSTATUS status) {
  return NT_SUCCESS(status) ? ERROR_SUCCESS : RtlNtStatusToDosError(status);
}

// A name in a folder as the NT calls take it, relative to the folder's handle.
struct EntryName {
  explicit EntryName(const QString& name)
      : text(QDir::toNativeSeparators(name).toStdWString()),
        bytes(static_cast<USHORT>(std::min<std::size_t>(text.size() * sizeof(wchar_t), 0xfffe))),
        unicode{bytes, bytes, text.data()} {}
  std::wstring text;
  USHORT bytes;
  UNICODE_STRING unicode;
};

struct Opened {
  OwnedHandle handle;
  DWORD error = ERROR_SUCCESS;
};

// Opens or makes the entry `name` of the folder whose handle is `folder`, as
// CreateFileW does by a full path: names in any letter case, synchronous.
Opened OpenIn(HANDLE folder, const QString& name, ACCESS_MASK access, ULONG sharing,
              ULONG disposition, ULONG options) {
  EntryName entry(name);
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &entry.unicode, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status =
      NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                   sharing, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!NT_SUCCESS(status)) return {nullptr, ErrorOf(status)};
  return {OwnedHandle(handle)};
}

// ReplaceProbe, for the entry `name` of the folder whose handle is `folder`.
DWORD ReplaceProbeIn(HANDLE folder, const QString& name) {
  return OpenIn(folder, name, FILE_GENERIC_WRITE | DELETE, kShareAll, FILE_OPEN,
                FILE_NON_DIRECTORY_FILE)
      .error;
}

// Gives the entry `from` of the folder whose handle is `folder` the name `to`
// there, by `kind`: FileRenameInformation moves it, FileLinkInformation links
// it. The source is opened as MoveFileExW and CreateHardLinkW open it: a link
// itself, not what it leads to. The two kinds take the same record.
DWORD RenameOrLinkIn(HANDLE folder, const QString& from, const QString& to,
                     FILE_INFORMATION_CLASS kind, bool replace) {
  const ACCESS_MASK access = kind == FileRenameInformation ? DELETE : FILE_WRITE_ATTRIBUTES;
  const Opened source = OpenIn(folder, from, access, kShareAll, FILE_OPEN,
                               FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT);
  if (source.error != ERROR_SUCCESS) return source.error;
  const EntryName target(to);
  std::vector<std::byte> record(offsetof(FILE_RENAME_INFORMATION, FileName) + target.bytes +
                                sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(record.data());
  info->ReplaceIfExists = replace;
  info->RootDirectory = folder;
  info->FileNameLength = target.bytes;
  std::memcpy(info->FileName, target.text.data(), target.bytes);
  IO_STATUS_BLOCK io{};
  return ErrorOf(NtSetInformationFile(source.handle.get(), &io, info,
                                      static_cast<ULONG>(record.size()), kind));
}

// A rename or link in a locked folder, with holds of either file waited out.
// No write-through is asked: within one folder a move is never the copy that
// MoveFileExW's write-through flushes.
Status RenameOrLinkWaitingOutHolds(HANDLE folder, const QString& from, const QString& to,
                                   FILE_INFORMATION_CLASS kind, bool replace) {
  return WaitingOutHoldsOf(
      {from, to}, [&] { return RenameOrLinkIn(folder, from, to, kind, replace); },
      [&](const QString& name) { return ReplaceProbeIn(folder, name); });
}

// Gives `file` the open handle `opened` as its own open would have it: a
// descriptor in binary mode, which QFile reads, writes and closes.
Status OpenAsQFile(Opened opened, int flags, QIODevice::OpenMode mode, QFile& file) {
  if (opened.error != ERROR_SUCCESS) return Failed(opened.error);
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(opened.handle.get()), flags | _O_BINARY);
  if (descriptor < 0) return Failed(ERROR_TOO_MANY_OPEN_FILES);
  opened.handle.release();
  if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
    const Cause cause = platform::CauseOfLastError();
    _close(descriptor);
    return Status::Failed(file.errorString(), cause);
  }
  return Status::Done();
}

HANDLE FolderHandle(const platform::FolderRef& folder) {
  return reinterpret_cast<HANDLE>(folder.handle);
}

// How long a folder lock being let go is waited for between two tries.
constexpr DWORD kLockRetryMilliseconds = 20;
// A lock file that cannot be opened for lack of access, while it exists, is
// one being deleted as its holder let it go, which takes moments; one that
// stays so (made read-only by hand) leaves the folder unlocked after this many tries.
constexpr int kDeniedLockTries = 250;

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
void KeepOwnerAndMode(const FolderRef&, const QString&, QFileDevice&) {}

void KeepGroupAndPermissions(QFileDevice&, QFileDevice&) {}

// Large pages on Windows need a privilege that players' accounts lack.
void PrepareBufferForRead(char*, qint64) {}

qint64 HugePageBoundary(qint64) { return 0; }

Cause CauseOfLastError() { return CauseOf(GetLastError()); }

Result<qint64> SizeOf(QFileDevice& file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
  LARGE_INTEGER found{};
  if (handle == INVALID_HANDLE_VALUE) return Failed(ERROR_INVALID_HANDLE);
  if (!GetFileSizeEx(handle, &found)) return Failed(GetLastError());
  return qint64{found.QuadPart};
}

Status SyncToDisk(QFileDevice& file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
  if (handle == INVALID_HANDLE_VALUE) return Failed(ERROR_INVALID_HANDLE);
  if (!FlushFileBuffers(handle)) return Failed(GetLastError());
  return Status::Done();
}

// A folder opens only for backup semantics, and flushes only where the system
// allows it (NTFS to an administrator, say): a refusal leaves the entries to
// the moves' write-through, which is all Windows offers then.
Status SyncFolder(const FolderRef& folder) {
  const HANDLE handle = CreateFileW(NativePath(folder.path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Status::Done();
  FlushFileBuffers(handle);
  CloseHandle(handle);
  return Status::Done();
}

Status OpenToRead(QFile& file) {
  const DWORD error = WaitingOutHolds(
      [&]() -> DWORD {
        if (file.open(QIODevice::ReadOnly)) return ERROR_SUCCESS;
        // Qt keeps no system error code: a probe as the open tells it. One
        // that succeeds came after a hold ended: the open is tried again.
        const DWORD probe = ReadProbe(file.fileName());
        return probe == ERROR_SUCCESS ? ERROR_SHARING_VIOLATION : probe;
      },
      [&](DWORD error) { return HeldError(error, {}); });
  if (error == ERROR_SUCCESS) return Status::Done();
  if (HeldError(error, {})) return Status::Held(kHeldReason);
  return Status::Failed(file.errorString(), CauseOf(error));
}

Status RemoveFile(const QString& path) {
  const std::wstring name = NativePath(path);
  return StatusOf(
      WaitingOutHolds([&] { return DeleteFileW(name.c_str()) ? ERROR_SUCCESS : GetLastError(); },
                      [&](DWORD error) { return HeldError(error, {path}); }),
      {path});
}

std::optional<QString> FinalPath(const QString& path) {
  const HANDLE handle = OpenToAskAbout(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring final(MAX_PATH, L'\0');
  constexpr DWORD kAsDrivePath = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD size = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                         kAsDrivePath);
  if (size >= final.size()) {
    final.resize(size);
    size = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                     kAsDrivePath);
  }
  CloseHandle(handle);
  if (size == 0 || size >= final.size()) return std::nullopt;
  QString shown = QString::fromWCharArray(final.data(), static_cast<qsizetype>(size));
  if (shown.startsWith(R"(\\?\UNC\)")) {
    shown = R"(\\)" + shown.mid(8);
  } else if (shown.startsWith(R"(\\?\)")) {
    shown = shown.mid(4);
  }
  return QDir::fromNativeSeparators(shown);
}

// The system resolves every letter case of a name to one file, whose identity
// the comparisons take.
QString ListedName(const QString&, const QString& name) { return name; }
QString ListedSpelling(const QString& folder) { return folder; }

Sameness CompareFiles(const QString& a, const QString& b) {
  const FileIdentity first = Identify(a);
  const FileIdentity second = Identify(b);
  if (Missing(first.error) || Missing(second.error)) return Sameness::kDifferent;
  if (first.error != ERROR_SUCCESS || second.error != ERROR_SUCCESS) return Sameness::kCannotTell;
  const bool same = first.volume == second.volume && first.indexHigh == second.indexHigh &&
                    first.indexLow == second.indexLow;
  return same ? Sameness::kSame : Sameness::kDifferent;
}

// Write-through: the move is on the disk when the call returns.
Status ReplaceByRename(const QString& from, const QString& to) {
  const std::wstring source = NativePath(from);
  const std::wstring target = NativePath(to);
  return MoveWaitingOutHolds(from, to, [&] {
    return MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  });
}

Status HardLink(const QString& from, const QString& to) {
  const std::wstring source = NativePath(from);
  const std::wstring link = NativePath(to);
  return MoveWaitingOutHolds(
      from, to, [&] { return CreateHardLinkW(link.c_str(), source.c_str(), nullptr); });
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces, so the
// folder lock is not needed for it.
Status RenameWithoutReplacing(const QString& from, const QString& to, const FolderLock&) {
  const std::wstring source = NativePath(from);
  const std::wstring target = NativePath(to);
  return MoveWaitingOutHolds(from, to, [&] {
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
  });
}

LockHandle FolderHandleOf(LockHandle lock) {
  if (lock == kNoLock) return kNoLock;
  const HANDLE folder = reinterpret_cast<const HeldLock*>(lock)->folder.get();
  return folder ? reinterpret_cast<LockHandle>(folder) : kNoLock;
}

Status CreateNewIn(const FolderRef& folder, const QString& name, QFile& file) {
  file.setFileName(folder.PathOf(name));
  // Unbuffered: a full disk or a size limit must fail the write itself, not
  // a flush that nothing would check.
  const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
  if (folder.handle != kNoLock) {
    // Shared as QFile shares the files it opens.
    Opened created =
        OpenIn(FolderHandle(folder), name, FILE_GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
               FILE_CREATE, FILE_NON_DIRECTORY_FILE);
    if (created.error == ERROR_SUCCESS) {
      return OpenAsQFile(std::move(created), _O_WRONLY, mode, file);
    }
    // A name that cannot be made for another reason while it exists (a file
    // being deleted) is taken all the same, as by a path.
    const Status failed = StatusOf(created.error);
    const DWORD asked =
        OpenIn(FolderHandle(folder), name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0).error;
    return Missing(asked) ? failed : Status::Exists(failed.reason);
  }
  if (file.open(mode | QIODevice::NewOnly)) return Status::Done();
  const Cause cause = CauseOfLastError();
  if (QFileInfo::exists(file.fileName())) return Status::Exists(file.errorString());
  return Status::Failed(file.errorString(), cause);
}

Status OpenToReadIn(const FolderRef& folder, const QString& name, QFile& file) {
  file.setFileName(folder.PathOf(name));
  const QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
  if (folder.handle != kNoLock) {
    return OpenAsQFile(
        OpenIn(FolderHandle(folder), name, FILE_GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
               FILE_OPEN, FILE_NON_DIRECTORY_FILE),
        _O_RDONLY, mode, file);
  }
  if (!file.open(mode)) return Status::Failed(file.errorString(), CauseOfLastError());
  return Status::Done();
}

// Opened for deleting as DeleteFileW opens a file, a link itself.
Status RemoveIn(const FolderRef& folder, const QString& name) {
  if (folder.handle == kNoLock) return RemoveFile(folder.PathOf(name));
  const HANDLE handle = FolderHandle(folder);
  return WaitingOutHoldsOf(
      {name},
      [&] {
        const Opened file =
            OpenIn(handle, name, DELETE, kShareAll, FILE_OPEN,
                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT);
        if (file.error != ERROR_SUCCESS) return file.error;
        FILE_DISPOSITION_INFORMATION disposition{TRUE};
        IO_STATUS_BLOCK io{};
        return ErrorOf(NtSetInformationFile(file.handle.get(), &io, &disposition,
                                            sizeof disposition, FileDispositionInformation));
      },
      [&](const QString& entry) { return ReplaceProbeIn(handle, entry); });
}

Status ReplaceByRenameIn(const FolderRef& folder, const QString& from, const QString& to) {
  if (folder.handle == kNoLock) return ReplaceByRename(folder.PathOf(from), folder.PathOf(to));
  return RenameOrLinkWaitingOutHolds(FolderHandle(folder), from, to, FileRenameInformation, true);
}

Status HardLinkIn(const FolderRef& folder, const QString& from, const QString& to) {
  if (folder.handle == kNoLock) return HardLink(folder.PathOf(from), folder.PathOf(to));
  return RenameOrLinkWaitingOutHolds(FolderHandle(folder), from, to, FileLinkInformation, false);
}

Status RenameWithoutReplacingIn(const FolderRef& folder, const QString& from, const QString& to,
                                const FolderLock& folderLock) {
  if (folder.handle == kNoLock) {
    return RenameWithoutReplacing(folder.PathOf(from), folder.PathOf(to), folderLock);
  }
  return RenameOrLinkWaitingOutHolds(FolderHandle(folder), from, to, FileRenameInformation, false);
}

// Windows has no sticky folders; its permissions are the folder's and the file's own.
Status StickyFolderAllows(const QString&, const QString&) { return Status::Done(); }

Status FolderWritable(const QString&) { return Status::Done(); }

// Access denied is waited out too: a move over a file held open gives it.
Status NotHeldOpen(const QString& file) {
  const DWORD error = WaitingOutHolds(
      [&] { return ReplaceProbe(file); },
      [](DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; });
  if (error != ERROR_SHARING_VIOLATION) return Status::Done();
  return Status::Held(kHeldReason);
}

// Windows keeps no permission bits that tell who may write: its access rules
// and a file the system keeps from changes show only when the file is opened.
Status ReplaceAllowed(const QString& file, const QString&) {
  if (ReplaceProbe(file) != ERROR_ACCESS_DENIED) return Status::Done();
  QString reason = SystemReason(ERROR_ACCESS_DENIED);
  if (reason.endsWith('.')) reason.chop(1);
  return Status::Failed(reason + " (this user may not change or replace the file)",
                        Cause::kNoAccess);
}

// The lock is the lock file itself, open without sharing: any other process
// that tries to open it waits here until the holder closes it, and closing it
// deletes it, so the folder keeps no file of ours. The folder is opened
// first: it can no longer be renamed or removed when the lock file is taken in
// it, so the lock and the handle hold the same folder.
Result<LockHandle> TryLockFolder(const QString& folder) {
  OwnedHandle folderHandle(CreateFileW(NativePath(folder).c_str(),
                                       FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (folderHandle.get() == INVALID_HANDLE_VALUE) folderHandle.release();
  const std::wstring name = NativePath(QDir(folder).filePath(kFolderLockFile));
  for (int denied = 0;;) {
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      auto held =
          std::make_unique<HeldLock>(HeldLock{OwnedHandle(handle), std::move(folderHandle)});
      return reinterpret_cast<LockHandle>(held.release());
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return Status::Held(SystemReason(error));
    const bool beingDeleted =
        error == ERROR_ACCESS_DENIED && ++denied < kDeniedLockTries && Listed(name);
    if (!beingDeleted) {
      if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
        return Status(Status::Kind::kMissing);
      }
      return Failed(error);
    }
    Sleep(kLockRetryMilliseconds);
  }
}

// Closing the handles lets the lock go and deletes the file.
void UnlockFolder(LockHandle lock) {
  if (lock == kNoLock) return;
  const std::unique_ptr<HeldLock> held(reinterpret_cast<HeldLock*>(lock));
}

}  // namespace platform
}  // namespace orvandel
