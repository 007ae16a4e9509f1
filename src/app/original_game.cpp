#include "app/original_game.h"

#include <QFileInfo>

#include "app/game_files.h"
#include "app/game_image.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "core/game_names.h"
#include "files/paths.h"
#include "files/whole_read.h"
#include "image/site_bytes.h"

namespace orvandel {
namespace {

// Whether a restore from the backup would change the game on disk, by the
// rule RestoreGame follows: it refuses a backup that does not scan and a game
// that is no copy of it, and leaves alone a game that holds its bytes.
bool RestoreChangesGameOnDisk(EditState backup, const GameFiles& files) {
  if (!CheckAndScan(backup, files.backup).IsDone()) return false;
  if (!IsExistingFile(files.exe)) return true;
  const Result<ImageComparison> game = CompareWithImage(backup, files.exe);
  return game && !HoldsImageAsRead(backup, *game) && !WhyNoCopy(*game);
}

}  // namespace

BackupOfGame ExamineBackupOfGame(const EditState& state, const GameFiles& files, GameRead read) {
  BackupOfGame result;
  if (read == GameRead::kJustNow) {
    const BackupView backup = ExamineBackup(state, files);
    if (backup.problem.kind == Status::Kind::kBackupNoCopy)
      result.whyNoCopy = backup.problem.reason;
    if (!backup.original) return result;
    OriginalGame original;
    original.effects = backup.original->Effects;
    // The game on disk holds the window's bytes: a restore changes it where
    // the backup's bytes at the sites differ from them.
    original.differsFromGameOnDisk = backup.original->SiteBytesAsRead != state.SiteBytesAsRead;
    result.original = original;
    return result;
  }
  if (!IsExistingFile(files.backup)) return result;
  // Another size is no copy: no need to read it.
  if (QFileInfo(files.backup).size() != state.ImageSize) {
    result.whyNoCopy = WhyNoCopy(ImageComparison{});
    return result;
  }
  Result<QByteArray> bytes = ReadWholeFile(files.backup);
  if (!bytes) return result;
  // A copy of the window's game, as ExamineBackup judges one, but from the
  // bytes in memory: the backup is read once for both questions.
  const QByteArrayView image(*bytes);
  if (const qint64 differences = DifferencesOutsideSites(state, image); differences != 0) {
    result.whyNoCopy = WhyNoCopy(ImageComparison{true, differences, {}});
    return result;
  }
  OriginalGame original;
  original.effects = DecodeSiteBytes(state, SiteBytes(state, image)).Effects;
  EditState backup;
  backup.ImageSize = static_cast<std::int32_t>(bytes->size());
  backup.Image = std::move(*bytes);
  original.differsFromGameOnDisk = RestoreChangesGameOnDisk(std::move(backup), files);
  result.original = original;
  return result;
}

std::optional<OriginalGame> FindOriginalGame(const EditState& state, const GameFiles& files,
                                             GameRead read) {
  return ExamineBackupOfGame(state, files, read).original;
}

bool DiffersFromOriginal(const EffectSetting& current, const EffectSetting& original) {
  return current.Field != original.Field || current.Level != original.Level;
}

QString OriginalSettingText(const EffectSetting& original) {
  const std::string_view word = FieldWord(original.Field);
  return "Original game: " + QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())) +
         " " + QString::number(original.Level);
}

Status RestoreOriginalGame(EditState& state, const GameFiles& files, Reporter& reporter,
                           const LockWait& wait) {
  const Status restore = RestoreGame(files, reporter, wait);
  // Unconfirmed, the game is restored all the same, and shown as it now is.
  if (!restore.Ok() && restore.kind != Status::Kind::kChangedUnconfirmed) return restore;
  Result<EditState> restored = OpenGameImage(files.exe);
  if (!restored) return Reported(restored.status(), reporter);
  restored->ExeDir = state.ExeDir;
  restored->SettingsText = state.SettingsText;
  restored->Started = true;
  TakeLayoutFromBackup(*restored, ExamineBackup(*restored, files));
  state = std::move(*restored);
  return restore;
}

}  // namespace orvandel
