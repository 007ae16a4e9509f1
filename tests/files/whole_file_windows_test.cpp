// The file layer where Windows differs from POSIX systems: a file that another
// program holds open cannot be replaced, and the refusal says what to do;
// folders are locked through a file that only exists while the lock is held;
// paths may be longer than the 260 characters of plain Windows calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "files/copy.h"
#include "files/folder_lock.h"
#include "files/paths.h"
#include "files/platform.h"
#include "files/replace.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// A full path as Windows calls take it at any length.
std::wstring LongPath(const QString& path) {
  return (R"(\\?\)" + QDir::toNativeSeparators(QDir::cleanPath(path))).toStdWString();
}

// Another program's handle as the running game holds its executable: shared
// for reading and writing, not for deleting or renaming.
using Handle = std::unique_ptr<void, decltype(&CloseHandle)>;
Handle HoldOpen(const QString& path) {
  return {CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
          &CloseHandle};
}

// A game folder in a temporary folder, or deep enough below it that its full
// path is past the 260 characters of plain Windows calls.
struct Folder {
  const char* name;
  bool deep;
};
constexpr Folder kFolders[] = {{"a plain folder", false}, {"a folder past 260 characters", true}};

QString GameFolder(const QTemporaryDir& dir, const Folder& folder) {
  QString path = dir.path();
  if (folder.deep) {
    while (path.size() <= 300) path += "/" + QString(60, QChar(u'd'));
    EXPECT_TRUE(QDir().mkpath(path));
  }
  return path;
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(WholeFileOnWindows, AFileHeldOpenIsNeitherReplacedNorTriedAndTheMessageSaysCloseTheGame) {
  for (const Folder& f : kFolders) {
    SCOPED_TRACE(f.name);
    QTemporaryDir dir;
    const QString folder = GameFolder(dir, f);
    const QString game = folder + "/EU2.exe";
    ASSERT_TRUE(WriteFile(game, "original"));
    Handle held = HoldOpen(game);
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);

    const Status trial = WhyCannotReplace(game);
    EXPECT_EQ(trial.kind, Status::Kind::kHeldOpen);
    const Status write = ReplaceFileContent(game, "patched");
    EXPECT_EQ(write.kind, Status::Kind::kHeldOpen);
    EXPECT_EQ(write.reason,
              "another program has it open (the game while it runs, or a virus scan); close the "
              "game first");
    testing::Recorder window;
    window.Fail(write);
    EXPECT_EQ(window.messages,
              QStringList{"Error: Cannot write file: \"" + testing::ShownPath(game) +
                          "\" ! Another program has it open: close the game first."});
    held.reset();
    EXPECT_EQ(ReadFile(game), "original");
    EXPECT_EQ(Entries(folder), QStringList{"EU2.exe"});

    // Once it is closed, the backup and the same write go through.
    const QString backup = folder + "/EU2.backup.exe";
    {
      const FolderLock lock(folder);
      const Status copy = CopyFileWithoutReplacing(game, backup, lock);
      EXPECT_TRUE(copy.IsDone()) << copy.reason.toStdString();
    }
    EXPECT_EQ(ReadFile(backup), "original");
    const Status again = WhyCannotReplace(game);
    EXPECT_TRUE(again.IsDone()) << again.reason.toStdString();
    const Status written = ReplaceFileContent(game, "patched");
    EXPECT_TRUE(written.IsDone()) << written.reason.toStdString();
    EXPECT_EQ(ReadFile(game), "patched");
    EXPECT_EQ(Entries(folder), QStringList({"EU2.backup.exe", "EU2.exe"}));
  }
}

// The lock file exists exactly while the lock is held, keeps a second lock
// waiting until the first goes, and is gone afterwards, together with the file
// an earlier version left behind.
TEST(WholeFileOnWindows, AFolderLockExcludesTheNextOneAndLeavesNoFile) {
  for (const Folder& f : kFolders) {
    SCOPED_TRACE(f.name);
    QTemporaryDir dir;
    const QString folder = GameFolder(dir, f);
    const QString lockFile = folder + "/orvandel.lock";
    ASSERT_TRUE(WriteFile(lockFile, {}));
    SetFileAttributesW(LongPath(lockFile).c_str(), FILE_ATTRIBUTE_HIDDEN);

    std::atomic<bool> firstReleased = false;
    std::atomic<bool> secondSawFirstHeld = false;
    std::atomic<bool> secondHeld = false;
    std::thread second;
    {
      const FolderLock first(folder);
      ASSERT_TRUE(first.Held());
      EXPECT_TRUE(QFile::exists(lockFile));
      second = std::thread([&] {
        const FolderLock next(folder);
        secondSawFirstHeld = !firstReleased;
        secondHeld = next.Held();
      });
      // Time for a lock that does not exclude to be taken meanwhile.
      Sleep(500);
      firstReleased = true;
    }
    second.join();
    EXPECT_TRUE(secondHeld);
    EXPECT_FALSE(secondSawFirstHeld);
    EXPECT_EQ(Entries(folder), QStringList());
  }
}

// A hold, as a virus scanner makes one, on `path` from another thread: shared
// for reading only, let go after `milliseconds`, or when it goes out of scope.
class TimedHold {
 public:
  TimedHold(const QString& path, DWORD milliseconds)
      : handle_(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
        release_([this, milliseconds] {
          WaitForSingleObject(stop_.get(), milliseconds);
          CloseHandle(handle_);
        }) {}
  ~TimedHold() {
    SetEvent(stop_.get());
    release_.join();
  }
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  Handle stop_{CreateEventW(nullptr, TRUE, FALSE, nullptr), &CloseHandle};
  HANDLE handle_;
  std::thread release_;
};

// Every call that moves, removes or opens a file waits out a hold as short as
// a scan, and gives up on one that outlasts the wait with the words that say
// so, leaving every file as it was. A link, and a move over the held file,
// are left out: whether a hold stops them differs between systems.
TEST(WholeFileOnWindows, HoldsAsShortAsAScanAreWaitedOutAndLongerOnesReported) {
  const struct {
    const char* name;
    const char* held;  // the file a scanner holds
    std::function<Status(const QString& folder)> call;
    QStringList after;  // the folder's files once done
  } calls[] = {
      {"the held-open check",
       "EU2.exe",
       [](const QString& folder) { return platform::NotHeldOpen(folder + "/EU2.exe"); },
       {"EU2.exe", "new"}},
      {"a replace by a new file",
       "new",
       [](const QString& folder) {
         return platform::ReplaceByRename(folder + "/new", folder + "/EU2.exe");
       },
       {"EU2.exe"}},
      {"a rename of a new file",
       "new",
       [](const QString& folder) {
         return platform::RenameWithoutReplacing(folder + "/new", folder + "/EU2.backup.exe",
                                                 FolderLock(folder));
       },
       {"EU2.backup.exe", "EU2.exe"}},
      {"a removal of a new file",
       "new",
       [](const QString& folder) { return platform::RemoveFile(folder + "/new"); },
       {"EU2.exe"}},
  };
  for (const auto& c : calls) {
    for (const DWORD hold : {DWORD(300), DWORD(INFINITE)}) {
      SCOPED_TRACE(std::string(c.name) + (hold == INFINITE ? ", held past the wait" : ", briefly"));
      QTemporaryDir dir;
      const QString folder = GameFolder(dir, kFolders[1]);
      ASSERT_TRUE(WriteFile(folder + "/EU2.exe", "original"));
      ASSERT_TRUE(WriteFile(folder + "/new", "patched"));
      Status status;
      {
        const TimedHold scan(folder + "/" + c.held, hold);
        ASSERT_TRUE(scan.Held());
        status = c.call(folder);
      }
      if (hold != INFINITE) {
        EXPECT_TRUE(status.IsDone()) << status.reason.toStdString();
        EXPECT_EQ(Entries(folder), c.after);
        continue;
      }
      EXPECT_EQ(status.kind, Status::Kind::kHeldOpen);
      EXPECT_EQ(status.reason,
                "another program has it open (the game while it runs, or a virus scan); close the "
                "game first");
      EXPECT_EQ(Entries(folder), QStringList({"EU2.exe", "new"}));
      EXPECT_EQ(ReadFile(folder + "/EU2.exe"), "original");
    }
  }
}

// A copy reads a file that a scanner holds without sharing reads, once the
// scan is over.
TEST(WholeFileOnWindows, AReadWaitsOutAScanThatSharesNothing) {
  QTemporaryDir dir;
  const QString game = dir.path() + "/EU2.exe";
  ASSERT_TRUE(WriteFile(game, "original"));
  Handle scan(CreateFileW(LongPath(game).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              &CloseHandle);
  ASSERT_NE(scan.get(), INVALID_HANDLE_VALUE);
  std::thread release([&] {
    Sleep(300);
    scan.reset();
  });
  QFile file(game);
  const Status opened = platform::OpenToRead(file);
  release.join();
  ASSERT_TRUE(opened.IsDone()) << opened.reason.toStdString();
  EXPECT_EQ(file.readAll(), "original");
}

// Files are compared by the system's identity of them at any path length,
// where std::filesystem takes only plain paths: in a folder past 260
// characters, the game is known by any spelling, and another file is not it.
TEST(WholeFileOnWindows, FilesAreComparedPast260Characters) {
  QTemporaryDir dir;
  const QString folder = GameFolder(dir, kFolders[1]);
  const QString game = folder + "/EU2.exe";
  ASSERT_TRUE(WriteFile(game, "game"));
  ASSERT_TRUE(WriteFile(folder + "/other.exe", "game"));
  ASSERT_TRUE(QDir(folder).mkdir("sub"));
  const struct {
    QString written;
    Sameness file;
    Sameness entry;
  } cases[] = {
      {game, Sameness::kSame, Sameness::kSame},
      {QDir::toNativeSeparators(folder + "/sub/../eu2.EXE"), Sameness::kSame, Sameness::kSame},
      {folder + "/other.exe", Sameness::kDifferent, Sameness::kDifferent},
      {folder + "/sub/EU2.exe", Sameness::kDifferent, Sameness::kDifferent},
      {folder + "/missing/EU2.exe", Sameness::kDifferent, Sameness::kDifferent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written.toStdString());
    EXPECT_EQ(CompareFiles(c.written, game), c.file);
    EXPECT_EQ(CompareEntriesIgnoringCase(c.written, game), c.entry);
  }
  EXPECT_EQ(WrittenPath(game), game);
}

// Windows error codes are no C error numbers: code 3 is "no such process"
// among those. The system's message for the code, in the user's language.
TEST(WholeFileOnWindows, ReasonsAreTheSystemsOwnWords) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteFile(dir.path() + "/EU2.exe", "original"));
  const FolderLock lock(dir.path());
  const Status link = platform::RenameWithoutReplacing(dir.path() + "/EU2.exe",
                                                       dir.path() + "/gone/EU2.backup.exe", lock);
  EXPECT_EQ(link.kind, Status::Kind::kFailed);
  wchar_t words[512] = {};
  ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           ERROR_PATH_NOT_FOUND, 0, words, 512, nullptr),
            0u);
  EXPECT_EQ(link.reason, QString::fromWCharArray(words).trimmed());
}

}  // namespace
}  // namespace orvandel
