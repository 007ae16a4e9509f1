#include "app/back_up_game.h"

#include <QFileInfo>
#include <optional>

#include "app/game_image.h"
#include "app/game_lock.h"
#include "files/paths.h"
#include "files/platform.h"

namespace orvandel {
namespace {

// Far more old backups than anyone keeps: past that, something else is wrong.
constexpr int kMostKeptBackups = 9999;

// The old backup, by its entry in the locked folder, and the name it is kept under.
class OldBackup {
 public:
  OldBackup(const GameFiles& files, const FolderLock& lock)
      : files_(files),
        lock_(lock),
        folder_(platform::InFolder(QFileInfo(FullPath(files.backup)).path(), lock.Ref())),
        entry_(QFileInfo(FullPath(files.backup)).fileName()) {}

  // Renames it to the first free kept name, and has that on the disk before
  // anything takes its old name.
  Status KeepAside() {
    for (int number = 1; number <= kMostKeptBackups; ++number) {
      const QString name = KeptBackupName(files_.backupName, number);
      const Status renamed = platform::RenameWithoutReplacingIn(folder_, entry_, name, lock_);
      if (renamed.IsExists()) continue;
      if (!renamed.IsDone()) {
        Status failed = renamed.As(Status::Kind::kCannotRename, folder_.PathOf(entry_));
        failed.related = folder_.PathOf(name);
        return failed;
      }
      kept_ = name;
      // Where the system keeps entries in no order, the new backup's name
      // could reach the disk first, and a power cut lose the old one.
      if (const Status synced = platform::SyncFolder(folder_); !synced.IsDone()) {
        return synced.As(Status::Kind::kCannotSyncFolder, folder_.path);
      }
      return Status::Done();
    }
    return Status(Status::Kind::kNoFreeName, KeptBackupName(files_.backupName, 1), {}, 0,
                  KeptBackupName(files_.backupName, kMostKeptBackups));
  }

  // Gives a backup kept aside its name back.
  Status PutBack() {
    if (!kept_) return Status::Done();
    const Status renamed = platform::RenameWithoutReplacingIn(folder_, *kept_, entry_, lock_);
    if (!renamed.IsDone()) {
      Status failed = renamed.As(Status::Kind::kCannotRename, folder_.PathOf(*kept_));
      failed.related = folder_.PathOf(entry_);
      return failed;
    }
    kept_.reset();
    return Status::Done();
  }

  // The full path it is kept under, where it was kept aside.
  QString Kept() const { return kept_ ? folder_.PathOf(*kept_) : QString(); }

 private:
  const GameFiles& files_;
  const FolderLock& lock_;
  const platform::FolderRef folder_;
  const QString entry_;
  std::optional<QString> kept_;
};

// A failure after the old backup was kept aside: it gets its name back.
Status Undone(Status failure, OldBackup& old) {
  if (Status stuck = old.PutBack(); !stuck.IsDone()) {
    return std::move(failure).ThenUndoFailed(std::move(stuck));
  }
  return failure;
}

Status BackUpLocked(const GameFiles& files, const FolderLock& lock) {
  const Result<EditState> game = OpenGameImage(files.exe, lock.Ref());
  if (!game) return game.status();
  const Result<ImageComparison> backup = CompareWithImage(*game, files.backup, lock.Ref());
  // A missing backup is simply made; an unreadable one may be the untouched
  // original, and stays the backup.
  if (!backup && backup.status().kind != Status::Kind::kMissing) return backup.status();
  if (backup && !WhyNoCopy(*backup)) return Status::AlreadyDone();
  OldBackup old(files, lock);
  if (backup) {
    if (Status kept = old.KeepAside(); !kept.IsDone()) return Undone(std::move(kept), old);
  }
  Status made = MakeBackupOnce(files, *game, lock);
  if (made.Ok()) {
    Status done(Status::Kind::kDone, FullPath(files.backup));
    done.related = old.Kept();
    return done;
  }
  // Made all the same: said so, not that nothing was.
  if (made.kind == Status::Kind::kBackupUnconfirmed) {
    made.related = old.Kept();
    return made;
  }
  return Undone(std::move(made), old);
}

}  // namespace

QString KeptBackupName(const QString& backupName, int number) {
  const QString suffix = "-" + QString::number(number);
  // "Game.backup" has no extension to keep after the number.
  const qsizetype dot = backupName.lastIndexOf('.');
  if (dot <= 0 || backupName.endsWith(".backup")) return backupName + suffix;
  return backupName.left(dot) + suffix + backupName.mid(dot);
}

Status BackUpGame(const GameFiles& files, Reporter& reporter, const LockWait& wait) {
  return ChangeGameLocked(files, wait, reporter, [&](const FolderLock& lock, Reporter& held) {
    return Reported(BackUpLocked(files, lock), held);
  });
}

}  // namespace orvandel
