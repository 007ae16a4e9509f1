// A locked folder on Windows: its handle keeps it where it is, and the calls
// "In" it go through that handle, never by its name again.
#include <gtest/gtest.h>
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <thread>

#include "files/folder_lock.h"
#include "files/platform.h"
#include "image_builder.h"
#include "qt_printers.h"

namespace orvandel {
namespace {

using testing::ReadFile;
using testing::WriteFile;

std::wstring LongPath(const QString& path) {
  return (R"(\\?\)" + QDir::toNativeSeparators(QDir::cleanPath(path))).toStdWString();
}

// The folder's files, without the lock's own.
QStringList Entries(const QString& folder) {
  QStringList entries =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  entries.removeAll("orvandel.lock");
  return entries;
}

bool Renamable(const QString& folder) {
  const bool renamed =
      MoveFileExW(LongPath(folder).c_str(), LongPath(folder + "-moved").c_str(), 0);
  if (renamed) MoveFileExW(LongPath(folder + "-moved").c_str(), LongPath(folder).c_str(), 0);
  return renamed;
}

// A virus scanner's hold on `path`, shared for reading only, let go after 300 ms.
class BriefHold {
 public:
  explicit BriefHold(const QString& path)
      : handle_(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
        release_([this] {
          Sleep(300);
          CloseHandle(handle_);
        }) {}
  ~BriefHold() { release_.join(); }
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
  std::thread release_;
};

// Puts the current folder back as it was.
struct CurrentFolder {
  QString before = QDir::currentPath();
  ~CurrentFolder() { QDir::setCurrent(before); }
};

Status WriteNew(const platform::FolderRef& folder, const QString& name) {
  QFile file;
  const Status created = platform::CreateNewIn(folder, name, file);
  if (created.IsDone() && file.write("patched") != 7) return Status::Failed(file.errorString());
  return created;
}

Status ReadBack(const platform::FolderRef& folder, const QString& name) {
  QFile file;
  const Status opened = platform::OpenToReadIn(folder, name, file);
  if (!opened.IsDone()) return opened;
  const QByteArray bytes = file.readAll();
  return bytes == "patched" ? Status::Done() : Status::Failed("read " + QString::fromLatin1(bytes));
}

// Locked by a name relative to the current folder, which then moves to a decoy
// with a folder of that name, the calls still act in the locked folder; one
// past 260 characters takes them as well. Meanwhile the folder cannot be
// renamed (Windows refuses that for a folder with a file open in it anyway;
// Wine does not), and once unlocked it can.
TEST(FolderLockOnWindows, ALockedFolderStaysWhereItIsAndItsCallsActInIt) {
  using Kind = Status::Kind;
  const struct {
    const char* what;
    std::function<Status(const platform::FolderRef&, const FolderLock&)> call;
    const char* held;  // a file a scanner holds briefly during the call
    Kind outcome;
    QStringList after;
  } calls[] = {
      {"a new file",
       [](const auto& folder, const auto&) { return WriteNew(folder, "new"); },
       nullptr,
       Kind::kDone,
       {"EU2.exe", "new"}},
      {"a new file whose name exists",
       [](const auto& folder, const auto&) { return WriteNew(folder, "EU2.exe"); },
       nullptr,
       Kind::kExists,
       {"EU2.exe", "new"}},
      {"a read of it",
       [](const auto& folder, const auto&) { return ReadBack(folder, "new"); },
       nullptr,
       Kind::kDone,
       {"EU2.exe", "new"}},
      {"a link to it",
       [](const auto& folder, const auto&) {
         return platform::HardLinkIn(folder, "new", "EU2.backup.exe");
       },
       nullptr,
       Kind::kDone,
       {"EU2.backup.exe", "EU2.exe", "new"}},
      {"a link onto a name that exists",
       [](const auto& folder, const auto&) {
         return platform::HardLinkIn(folder, "new", "EU2.exe");
       },
       nullptr,
       Kind::kExists,
       {"EU2.backup.exe", "EU2.exe", "new"}},
      {"a rename onto a name that exists",
       [](const auto& folder, const auto& lock) {
         return platform::RenameWithoutReplacingIn(folder, "new", "EU2.exe", lock);
       },
       nullptr,
       Kind::kExists,
       {"EU2.backup.exe", "EU2.exe", "new"}},
      {"a removal",
       [](const auto& folder, const auto&) { return platform::RemoveIn(folder, "EU2.backup.exe"); },
       "EU2.backup.exe",
       Kind::kDone,
       {"EU2.exe", "new"}},
      {"a rename",
       [](const auto& folder, const auto& lock) {
         return platform::RenameWithoutReplacingIn(folder, "new", "EU2.next", lock);
       },
       "new",
       Kind::kDone,
       {"EU2.exe", "EU2.next"}},
      {"a replace",
       [](const auto& folder, const auto&) {
         return platform::ReplaceByRenameIn(folder, "EU2.next", "EU2.exe");
       },
       "EU2.next",
       Kind::kDone,
       {"EU2.exe"}},
  };
  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep ? "a folder past 260 characters" : "a folder locked by a relative name");
    QTemporaryDir dir;
    const CurrentFolder current;
    QString folder = dir.path() + "/a/game";
    const QString decoy = dir.path() + "/b/game";
    while (deep && folder.size() <= 300) folder += "/" + QString(60, QChar(u'd'));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(decoy));
    ASSERT_TRUE(WriteFile(folder + "/EU2.exe", "original"));
    ASSERT_TRUE(WriteFile(decoy + "/EU2.exe", "original"));
    ASSERT_TRUE(QDir::setCurrent(dir.path() + "/a"));
    {
      const FolderLock lock(deep ? folder : "game");
      ASSERT_TRUE(lock.Held());
      ASSERT_NE(lock.Ref().handle, platform::kNoLock);
      ASSERT_TRUE(QDir::setCurrent(dir.path() + "/b"));
      EXPECT_FALSE(Renamable(folder));
      for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<BriefHold> scan;
        if (c.held) {
          scan = std::make_unique<BriefHold>(folder + "/" + c.held);
          ASSERT_TRUE(scan->Held());
        }
        const Status status = c.call(lock.Ref(), lock);
        EXPECT_EQ(status.kind, c.outcome) << status.reason.toStdString();
        EXPECT_EQ(Entries(folder), c.after);
      }
    }
    EXPECT_EQ(ReadFile(folder + "/EU2.exe"), "patched");
    EXPECT_EQ(Entries(decoy), QStringList{"EU2.exe"});
    EXPECT_EQ(ReadFile(decoy + "/EU2.exe"), "original");
    EXPECT_TRUE(Renamable(folder));
  }
}

}  // namespace
}  // namespace orvandel
