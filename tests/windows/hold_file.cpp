// Holds files open for a while, as a virus scanner does: the Windows tests'
// stand-in for one. Says on standard output when it holds a file and when it
// lets it go, so that a test waits for that rather than for a fixed time.
//
//   hold_file FILE MILLISECONDS
//     Holds FILE open, sharing only reads, for MILLISECONDS; prints
//     "holding" once it does and "released" after.
//   hold_file --new-in FOLDER MILLISECONDS
//     Prints "watching" once it watches FOLDER, then holds each file that
//     appears in it from the moment it can open it, for MILLISECONDS,
//     sharing reads and writes (so that it gets in while the file is being
//     written) but not deleting or renaming; prints "holding NAME" for each.
//     Runs until it is ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>

namespace {

void Say(const char* what, const std::wstring& name = {}) {
  char utf8[4 * MAX_PATH] = "";
  WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
  std::printf(name.empty() ? "%s\n" : "%s %s\n", what, utf8);
  std::fflush(stdout);
}

struct Hold {
  std::wstring path;
  std::wstring name;
  DWORD milliseconds;
};

// Opens the new file as soon as its writer lets others read it, while it
// exists, and holds it.
DWORD WINAPI HoldNewFile(void* argument) {
  const std::unique_ptr<Hold> hold(static_cast<Hold*>(argument));
  HANDLE file = INVALID_HANDLE_VALUE;
  for (;;) {
    file = CreateFileW(hold->path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    if (GetFileAttributesW(hold->path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    Sleep(1);
  }
  Say("holding", hold->name);
  Sleep(hold->milliseconds);
  CloseHandle(file);
  return 0;
}

int WatchFolder(const wchar_t* folder, DWORD milliseconds) {
  const HANDLE watched = CreateFileW(folder, FILE_LIST_DIRECTORY,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (watched == INVALID_HANDLE_VALUE) return 1;
  static DWORD changes[16384];
  // Said just before the first call, which starts the watch: a program
  // started on that word makes its first file far later. Changes made while
  // one call's are handled are kept for the next.
  Say("watching");
  for (;;) {
    DWORD size = 0;
    if (!ReadDirectoryChangesW(watched, changes, sizeof changes, FALSE,
                               FILE_NOTIFY_CHANGE_FILE_NAME, &size, nullptr, nullptr)) {
      return 1;
    }
    for (const char* at = reinterpret_cast<const char*>(changes); size > 0;) {
      const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
      if (change->Action == FILE_ACTION_ADDED || change->Action == FILE_ACTION_RENAMED_NEW_NAME) {
        auto hold = std::make_unique<Hold>();
        hold->name.assign(change->FileName, change->FileNameLength / sizeof(wchar_t));
        hold->path = std::wstring(folder) + L"\\" + hold->name;
        hold->milliseconds = milliseconds;
        // The thread owns the hold once it runs.
        const HANDLE thread = CreateThread(nullptr, 0, HoldNewFile, hold.get(), 0, nullptr);
        if (thread) {
          hold.release();
          CloseHandle(thread);
        }
      }
      if (change->NextEntryOffset == 0) break;
      at += change->NextEntryOffset;
    }
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && wcscmp(argv[1], L"--new-in") == 0) {
    return WatchFolder(argv[2], DWORD(std::wcstoul(argv[3], nullptr, 10)));
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: hold_file FILE MILLISECONDS | --new-in FOLDER MILLISECONDS\n");
    return 2;
  }
  const HANDLE file =
      CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  Say("holding");
  Sleep(DWORD(std::wcstoul(argv[2], nullptr, 10)));
  CloseHandle(file);
  Say("released");
  return 0;
}
