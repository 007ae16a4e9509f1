#include "app/restore_game.h"

#include <QByteArrayView>

#include "app/game_image.h"
#include "app/game_lock.h"
#include "app/write_image_file.h"
#include "files/copy.h"
#include "files/paths.h"

namespace orvandel {
namespace {

Status RestoreLocked(const GameFiles& files, const FolderLock& lock, Reporter& reporter) {
  // A backup that an earlier version made beside a link is used only where
  // the game's own is missing, and only as a copy of this game (below).
  const bool besideLink = !IsExistingFile(files.backup) && !files.backupBesideLink.isEmpty() &&
                          IsExistingFile(files.backupBesideLink);
  const QString backupFile = besideLink ? files.backupBesideLink : files.backup;
  const Result<EditState> backup = OpenGameImage(backupFile, lock.Ref());
  if (!backup) return Reported(backup.status(), reporter);
  const QByteArrayView original(backup->Image.constData(), backup->ImageSize);
  if (IsExistingFile(files.exe)) {
    // Only compared, so read chunk by chunk, never whole.
    const Result<ImageComparison> current = CompareWithImage(*backup, files.exe, lock.Ref());
    if (!current) return Reported(current.status(), reporter);
    if (HoldsImageAsRead(*backup, *current)) return Status::AlreadyDone();
    // After a game update the backup is an older game: putting it back would
    // lose the new one.
    if (const std::optional<QString> why = WhyNoCopy(*current)) {
      return Reported(
          Status(Status::Kind::kRestoreNoCopy, FullPath(backupFile), *why, 0, FullPath(files.exe)),
          reporter);
    }
  }
  if (besideLink) {
    // From now on the one backup lies beside the game, where every spelling finds it.
    if (Status copy = CopyFileWithoutReplacing(backupFile, files.backup, lock); !copy.Ok()) {
      return Reported(copy, reporter);
    }
  }
  return WriteImageFile(files, lock, {original, *backup}, reporter);
}

}  // namespace

Status RestoreGame(const GameFiles& files, Reporter& reporter, const LockWait& wait) {
  TaskReporter restoring(Status::Task::kRestore, reporter);
  return ChangeGameLocked(files, wait, restoring, [&](const FolderLock& lock, Reporter& held) {
    return RestoreLocked(files, lock, held);
  });
}

}  // namespace orvandel
