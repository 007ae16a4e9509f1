#include "app/restore_game.h"

#include <QByteArrayView>

#include "app/game_image.h"
#include "app/game_lock.h"
#include "app/write_image_file.h"
#include "files/copy.h"
#include "files/paths.h"

namespace orvandel {
namespace {

Outcome RestoreLocked(const GameFiles& files, const FolderLock& lock, Reporter& reporter) {
  // A backup that an earlier version made beside a link is used only where
  // the game's own is missing, and only as a copy of this game (below).
  const bool besideLink = !IsExistingFile(files.backup) && !files.backupBesideLink.isEmpty() &&
                          IsExistingFile(files.backupBesideLink);
  const QString backupFile = besideLink ? files.backupBesideLink : files.backup;
  const std::optional<EditState> backup = OpenGameImage(backupFile, reporter, lock.Ref());
  if (!backup) return Outcome::kCannotUseInput;
  const QByteArrayView original(backup->Image.constData(), backup->ImageSize);
  if (IsExistingFile(files.exe)) {
    // Only compared, so read chunk by chunk, never whole.
    const std::optional<ImageComparison> current =
        CompareWithImage(*backup, files.exe, reporter, lock.Ref());
    if (!current) return Outcome::kCannotUseInput;
    if (HoldsImageAsRead(*backup, *current)) return Outcome::kAlreadyDone;
    // After a game update the backup is an older game: putting it back would
    // lose the new one.
    if (const std::optional<QString> why = WhyNoCopy(*current)) {
      reporter.Fail(
          {Failure::Kind::kRestoreNoCopy, FullPath(backupFile), *why, 0, FullPath(files.exe)});
      return Outcome::kCannotUseInput;
    }
  }
  if (besideLink) {
    // From now on the one backup lies beside the game, where every spelling finds it.
    const CopyOutcome copy = CopyFileWithoutReplacing(backupFile, files.backup, lock);
    if (!copy) {
      reporter.Fail(*copy.failure);
      return Outcome::kCannotWrite;
    }
  }
  const Outcome outcome = WriteImageFile(files, lock, {original, *backup}, reporter);
  // Whether the replace or a check before it failed, the game is as it was.
  return outcome == Outcome::kReplaceFailed ? Outcome::kCannotWrite : outcome;
}

}  // namespace

Outcome RestoreGame(const GameFiles& files, Reporter& reporter, const LockWait& wait) {
  Outcome outcome = Outcome::kCannotWrite;
  const Outcome locked = ChangeGameLocked(
      files, wait, reporter,
      [&](const FolderLock& lock, Reporter& held) { outcome = RestoreLocked(files, lock, held); });
  return locked == Outcome::kDone ? outcome : locked;
}

}  // namespace orvandel
