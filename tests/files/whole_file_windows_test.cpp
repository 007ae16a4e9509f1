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
#include <memory>
#include <thread>

#include "files/copy.h"
#include "files/folder_lock.h"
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

    const std::optional<Failure> trial = WhyCannotReplace(game);
    ASSERT_TRUE(trial);
    EXPECT_EQ(trial->kind, Failure::Kind::kHeldOpen);
    FailureCatcher write;
    EXPECT_FALSE(ReplaceFileContent(game, "patched", write));
    ASSERT_TRUE(write.caught);
    EXPECT_EQ(write.caught->kind, Failure::Kind::kHeldOpen);
    EXPECT_EQ(write.caught->reason,
              "another program has it open (the game while it runs, or a virus scan); close the "
              "game first");
    testing::Recorder window;
    window.Fail(*write.caught);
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
      const CopyOutcome copy = CopyFileWithoutReplacing(game, backup, lock);
      EXPECT_TRUE(copy.done) << copy.reason.toStdString();
    }
    EXPECT_EQ(ReadFile(backup), "original");
    EXPECT_FALSE(WhyCannotReplace(game));
    EXPECT_TRUE(ReplaceFileContent(game, "patched", write));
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

// Windows error codes are no C error numbers: code 3 is "no such process"
// among those. The system's message for the code, in the user's language.
TEST(WholeFileOnWindows, ReasonsAreTheSystemsOwnWords) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteFile(dir.path() + "/EU2.exe", "original"));
  const FolderLock lock(dir.path());
  const platform::Status link = platform::RenameWithoutReplacing(
      dir.path() + "/EU2.exe", dir.path() + "/gone/EU2.backup.exe", lock);
  EXPECT_EQ(link.kind, platform::Status::Kind::kFailed);
  wchar_t words[512] = {};
  ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           ERROR_PATH_NOT_FOUND, 0, words, 512, nullptr),
            0u);
  EXPECT_EQ(link.reason, QString::fromWCharArray(words).trimmed());
}

}  // namespace
}  // namespace orvandel
