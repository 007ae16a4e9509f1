// The game executable's write on what only POSIX systems have: whether the
// game can be replaced is asked as the write asks it, so that a game the
// system will not let this process replace gets no backup, no notice and no
// change, from the window's apply and the command line's alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/apply.h"
#include "app/game_files.h"
#include "app/game_image.h"
#include "app/original_game.h"
#include "app/settings_file_apply.h"
#include "image_builder.h"
#include "recorder.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using testing::ReadFile;
using testing::Recorder;
using testing::WriteFile;
using Kind = Status::Kind;

constexpr uid_t kNobody = 65534;

// Every failure and notice, as the use cases report them.
class Collector : public Reporter {
 public:
  void Error(const QString& text) override { errors << text; }
  void Information(const QString& text) override { notices << text; }
  void Fail(const Status& failure) override { failures << failure; }
  QStringList errors, notices;
  QList<Status> failures;
};

// Runs its undo when the case ends, before its folder is removed.
struct Undo {
  std::function<void()> undo;
  ~Undo() {
    if (undo) undo();
  }
};

QString SystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Sets a file's or folder's immutable or append-only flag, as chattr does;
// the reason when the machine cannot.
QString SetFlag(const QString& path, int flag) {
  const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
  if (handle < 0) return "cannot open " + path + ": " + SystemReason();
  int flags = 0;
  QString reason;
  if (::ioctl(handle, FS_IOC_GETFLAGS, &flags) != 0) {
    reason = "the file system keeps no file flags here: " + SystemReason();
  } else {
    flags = (flags & ~(FS_IMMUTABLE_FL | FS_APPEND_FL)) | flag;
    if (::ioctl(handle, FS_IOC_SETFLAGS, &flags) != 0) {
      reason = "setting file flags needs root and a file system such as ext4: " + SystemReason();
    }
  }
  ::close(handle);
  return reason;
}

QString BindMount(const QString& path, bool readOnly) {
  const QByteArray name = QFile::encodeName(path);
  if (::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) != 0) {
    return "bind mounts need root: " + SystemReason();
  }
  if (readOnly &&
      ::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    const QString reason = "cannot make the bind mount read-only: " + SystemReason();
    ::umount2(name.constData(), MNT_DETACH);
    return reason;
  }
  return {};
}

// The effective user and group this process writes as, until it ends.
class ActingAs {
 public:
  ActingAs(uid_t user, gid_t group) : user_(::geteuid()), group_(::getegid()) {
    acting_ = ::setegid(group) == 0 && ::seteuid(user) == 0;
  }
  ~ActingAs() {
    [[maybe_unused]] const int user = ::seteuid(user_);
    [[maybe_unused]] const int group = ::setegid(group_);
  }
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;
  bool Acting() const { return acting_; }

 private:
  uid_t user_;
  gid_t group_;
  bool acting_ = false;
};

struct Case {
  const char* what;
  // Makes the game folder so; the reason when the machine cannot.
  std::function<QString(const QString& folder, Undo& undo)> make;
  QString reason;
  bool asNobody = false;
};

const Case kCases[] = {
    {"another user's file in a folder everyone may write, run as nobody",
     [](const QString& folder, Undo&) -> QString {
       if (::geteuid() != 0) return "running as another user needs root";
       if (::chmod(QFile::encodeName(folder).constData(), 0777) != 0) return SystemReason();
       const ActingAs nobody(kNobody, kNobody);
       if (!nobody.Acting()) return "cannot act as user nobody";
       if (::access(QFile::encodeName(folder + "/my.ksr").constData(), R_OK) != 0) {
         return "user nobody cannot reach " + folder + ": " + SystemReason();
       }
       return {};
     },
     "Permission denied", true},
    {"an immutable file",
     [](const QString& folder, Undo& undo) -> QString {
       undo.undo = [folder] { SetFlag(folder + "/EU2.exe", 0); };
       return SetFlag(folder + "/EU2.exe", FS_IMMUTABLE_FL);
     },
     "Operation not permitted (the file is immutable)"},
    {"an append-only file",
     [](const QString& folder, Undo& undo) -> QString {
       undo.undo = [folder] { SetFlag(folder + "/EU2.exe", 0); };
       return SetFlag(folder + "/EU2.exe", FS_APPEND_FL);
     },
     "Operation not permitted (the file is append-only)"},
    {"an append-only folder",
     [](const QString& folder, Undo& undo) -> QString {
       undo.undo = [folder] { SetFlag(folder, 0); };
       return SetFlag(folder, FS_APPEND_FL);
     },
     "Operation not permitted (the folder is append-only)"},
    {"a file mounted on itself, as containers do",
     [](const QString& folder, Undo& undo) -> QString {
       const QByteArray game = QFile::encodeName(folder + "/EU2.exe");
       undo.undo = [game] { ::umount2(game.constData(), MNT_DETACH); };
       return BindMount(folder + "/EU2.exe", false);
     },
     "Device or resource busy (the file is a mount point)"},
    {"a file on a read-only bind mount",
     [](const QString& folder, Undo& undo) -> QString {
       const QByteArray game = QFile::encodeName(folder + "/EU2.exe");
       undo.undo = [game] { ::umount2(game.constData(), MNT_DETACH); };
       return BindMount(folder + "/EU2.exe", true);
     },
     "Read-only file system"},
};

// The command line's apply, the window's apply and its restore, on a game that each case
// makes impossible to replace: nothing at all changes, and the one failure is
// the system's refusal.
TEST(GameThatCannotBeReplaced, GetsNoBackupNoNoticeAndNoChange) {
  const QByteArray original = testing::BuildImage(testing::RealisticPlan());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString game = dir.path() + "/EU2.exe";
    ASSERT_TRUE(WriteFile(game, original));
    ASSERT_TRUE(WriteFile(dir.path() + "/my.ksr", "T\r\nAllowMerchants;infra;6\r\n"));
    // A backup of this game whose settings differ: a restore would write.
    const QByteArray backup =
        testing::BuildImage(testing::WithSite(testing::RealisticPlan(), 21, kNaval, 4));
    ASSERT_TRUE(WriteFile(dir.path() + "/EU2.backup.exe", backup));
    Undo undo;
    if (const QString skip = c.make(dir.path(), undo); !skip.isEmpty()) {
      std::printf("[  SKIPPED ] %s: %s\n", c.what, skip.toLocal8Bit().constData());
      continue;
    }
    const ActingAs acting(c.asNobody ? kNobody : ::geteuid(), c.asNobody ? kNobody : ::getegid());
    ASSERT_TRUE(acting.Acting());

    Collector cli;
    const Result<SettingsFileOutcome> applied =
        ApplySettingsFile(ResolveGame(dir.path()), dir.path() + "/my.ksr", false, cli);
    EXPECT_EQ(applied.status().kind, Kind::kWriteRefused);
    ASSERT_EQ(cli.failures.size(), 1);
    EXPECT_EQ(cli.failures[0].kind, Kind::kWriteRefused);
    EXPECT_EQ(cli.failures[0].path, game);
    EXPECT_EQ(cli.failures[0].reason, c.reason);
    EXPECT_TRUE(cli.notices.isEmpty());

    Recorder window;
    const Result<EditState> state = OpenGameImage(game);
    ASSERT_TRUE(state) << WindowText(state.status()).toStdString();
    EditState edited = *state;
    edited.Effects[21].Level += 1;
    EXPECT_EQ(ApplySettings(edited, ResolveGame(edited.ExeDir), window).kind, Kind::kWriteRefused);
    EXPECT_EQ(window.messages, QStringList({"Error: Cannot create file \"" +
                                                testing::ShownPath(game) + "\" on disk !",
                                            "Error: EU2.exe write error!"}));

    // The window's restore says why, in the system's words.
    Recorder restore;
    EXPECT_EQ(RestoreOriginalGame(edited, ResolveGame(edited.ExeDir), restore).kind,
              Kind::kWriteRefused);
    EXPECT_EQ(restore.messages,
              QStringList("Error: EU2.exe was not restored and is unchanged: cannot write \"" +
                          QDir::toNativeSeparators(game) + "\": " + c.reason));

    EXPECT_EQ(ReadFile(game), original);
    EXPECT_EQ(ReadFile(dir.path() + "/EU2.backup.exe"), backup);
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, QStringList({"EU2.backup.exe", "EU2.exe", "my.ksr"}));
  }
}

// The new file is made before the one-time backup: a first apply that cannot
// make it leaves no backup of a game it never changed.
TEST(FirstApplyWhoseNewFileCannotBeMade, LeavesNoBackupAndNoChange) {
  const QByteArray original = testing::BuildImage(testing::RealisticPlan());
  QTemporaryDir dir;
  const QString game = dir.path() + "/EU2.exe";
  ASSERT_TRUE(WriteFile(game, original));
  ASSERT_TRUE(WriteFile(dir.path() + "/my.ksr", "T\r\nAllowMerchants;infra;6\r\n"));

  Collector cli;
  testing::SystemRecording system(dir.path());
  system.Refuse({testing::SystemFault::Call::kCreate, "EU2.exe", ENOSPC});
  const Result<SettingsFileOutcome> applied =
      ApplySettingsFile(ResolveGame(dir.path()), dir.path() + "/my.ksr", false, cli);
  EXPECT_EQ(applied.status().kind, Kind::kCannotCreate);
  ASSERT_EQ(cli.failures.size(), 1);
  EXPECT_EQ(cli.failures[0].kind, Kind::kCannotCreate);
  EXPECT_TRUE(cli.notices.isEmpty());
  EXPECT_EQ(ReadFile(game), original);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({"EU2.exe", "my.ksr"}));
}

}  // namespace
}  // namespace orvandel
