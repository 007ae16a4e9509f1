#include "app/back_up_game.h"

#include <QFileInfo>
#include <optional>

#include "app/game_image.h"
#include "app/game_lock.h"
#include "core/window_text.h"
#include "files/fresh_file.h"
#include "files/paths.h"
#include "files/platform.h"

namespace orvandel {
namespace {

// Far more old backups than anyone keeps: past that, something else is wrong.
constexpr int kMostKeptBackups = 9999;

// Every failure in the window's words, with the names this game has.
class NotBackedUpReporter : public ForwardingReporter {
 public:
  NotBackedUpReporter(const GameFiles& files, Reporter& next)
      : ForwardingReporter(next), files_(files) {}
  void Fail(const Failure& failure) override {
    next_.ErrorWithDetails(
        NotBackedUpText(files_.exeName, files_.backupName, FailureCause(failure)),
        WindowDetails(failure));
  }

 private:
  const GameFiles& files_;
};

// The old backup, by its entry in the locked folder, and the name it is kept under.
class OldBackup {
 public:
  OldBackup(const GameFiles& files, const FolderLock& lock)
      : files_(files),
        lock_(lock),
        folder_(platform::InFolder(QFileInfo(FullPath(files.backup)).path(), lock.Ref())),
        entry_(QFileInfo(FullPath(files.backup)).fileName()) {}

  // Renames it to the first free kept name, and has that on the disk before
  // anything takes its old name: nothing else if it says why not.
  std::optional<QString> KeepAside() {
    for (int number = 1; number <= kMostKeptBackups; ++number) {
      const QString name = KeptBackupName(files_.backupName, number);
      const platform::Status renamed =
          platform::RenameWithoutReplacingIn(folder_, entry_, name, lock_);
      if (renamed.IsExists()) continue;
      if (!renamed.IsDone()) {
        return KeepAsideRenameCause(folder_.PathOf(entry_), folder_.PathOf(name), renamed.reason);
      }
      kept_ = name;
      // Where the system keeps entries in no order, the new backup's name
      // could reach the disk first, and a power cut lose the old one.
      if (const platform::Status synced = platform::SyncFolder(folder_); !synced.IsDone()) {
        return KeepAsideSyncCause(folder_.path, synced.reason);
      }
      return std::nullopt;
    }
    return NoFreeNameCause(KeptBackupName(files_.backupName, 1),
                           KeptBackupName(files_.backupName, kMostKeptBackups));
  }

  // Gives a backup kept aside its name back: nothing else if it says why not.
  std::optional<QString> PutBack() {
    if (!kept_) return std::nullopt;
    const platform::Status renamed =
        platform::RenameWithoutReplacingIn(folder_, *kept_, entry_, lock_);
    if (!renamed.IsDone()) return renamed.reason;
    kept_.reset();
    return std::nullopt;
  }

  const std::optional<QString>& Kept() const { return kept_; }

 private:
  const GameFiles& files_;
  const FolderLock& lock_;
  const platform::FolderRef folder_;
  const QString entry_;
  std::optional<QString> kept_;
};

// A failure after the old backup was kept aside: it gets its name back.
void ReportUndone(const GameFiles& files, OldBackup& old, const QString& cause,
                  const QString& details, Reporter& reporter) {
  const QString kept = old.Kept().value_or(QString());
  if (const std::optional<QString> stuck = old.PutBack()) {
    reporter.ErrorWithDetails(
        NotBackedUpKeptAsideText(files.exeName, files.backupName, cause, kept, *stuck), details);
    return;
  }
  reporter.ErrorWithDetails(NotBackedUpText(files.exeName, files.backupName, cause), details);
}

Outcome BackUpLocked(const GameFiles& files, const FolderLock& lock, Reporter& reporter) {
  const std::optional<EditState> game = OpenGameImage(files.exe, reporter, lock.Ref());
  if (!game) return Outcome::kCannotUseInput;
  FailureCatcher backupRead;
  const std::optional<ImageComparison> backup =
      CompareWithImage(*game, files.backup, backupRead, lock.Ref());
  // A missing backup is simply made; an unreadable one may be the untouched
  // original, and stays the backup.
  if (!backup && (!backupRead.caught || backupRead.caught->kind != Failure::Kind::kMissing)) {
    if (backupRead.caught) reporter.Fail(*backupRead.caught);
    return Outcome::kCannotUseInput;
  }
  if (backup && !WhyNoCopy(*backup)) {
    reporter.Information(AlreadyBackedUpText(files.backupName));
    return Outcome::kAlreadyDone;
  }
  OldBackup old(files, lock);
  if (backup) {
    if (const std::optional<QString> why = old.KeepAside()) {
      ReportUndone(files, old, *why, {}, reporter);
      return Outcome::kCannotWrite;
    }
  }
  FailureCatcher copy;
  if (MakeBackupOnce(files, *game, lock, copy, BackupNotice::kShownBefore)) {
    reporter.Information(BackedUpText(files.backupName, old.Kept()) + ".");
    return Outcome::kDone;
  }
  const Failure& failure = *copy.caught;
  if (failure.kind == Failure::Kind::kBackupUnconfirmed) {
    // Made all the same: say so, not that nothing was.
    reporter.ErrorWithDetails(BackedUpUnconfirmedText(files.backupName, old.Kept(), failure.reason),
                              WindowDetails(failure));
    return Outcome::kChangedUnconfirmed;
  }
  ReportUndone(files, old, FailureCause(failure), WindowDetails(failure), reporter);
  return Outcome::kCannotWrite;
}

}  // namespace

QString KeptBackupName(const QString& backupName, int number) {
  const QString suffix = "-" + QString::number(number);
  // "Game.backup" has no extension to keep after the number.
  const qsizetype dot = backupName.lastIndexOf('.');
  if (dot <= 0 || backupName.endsWith(".backup")) return backupName + suffix;
  return backupName.left(dot) + suffix + backupName.mid(dot);
}

Outcome BackUpGame(const GameFiles& files, Reporter& reporter, const LockWait& wait) {
  NotBackedUpReporter worded(files, reporter);
  Outcome outcome = Outcome::kCannotWrite;
  const Outcome locked = ChangeGameLocked(
      files, wait, worded,
      [&](const FolderLock& lock, Reporter& held) { outcome = BackUpLocked(files, lock, held); });
  return locked == Outcome::kDone ? outcome : locked;
}

}  // namespace orvandel
