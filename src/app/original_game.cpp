#include "app/original_game.h"

#include <QFileInfo>

#include "app/game_files.h"
#include "app/game_image.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "core/game_names.h"
#include "core/window_text.h"
#include "files/paths.h"
#include "files/whole_read.h"
#include "image/site_bytes.h"

namespace orvandel {
namespace {

// A restore's failure in the window's words.
class RestoreFailureReporter : public ForwardingReporter {
 public:
  using ForwardingReporter::ForwardingReporter;
  void Fail(const Failure& failure) override {
    next_.ErrorWithDetails(RestoreFailureText(failure), WindowDetails(failure));
  }
};

// Whether a restore from the backup would change the game on disk, by the
// rule RestoreGame follows: it refuses a backup that does not scan and a game
// that is no copy of it, and leaves alone a game that holds its bytes.
bool RestoreChangesGameOnDisk(EditState backup, const GameFiles& files) {
  FailureCatcher unreadable;
  if (!CheckAndScan(backup, unreadable)) return false;
  if (!IsExistingFile(files.exe)) return true;
  const std::optional<ImageComparison> game = CompareWithImage(backup, files.exe, unreadable);
  return game && !HoldsImageAsRead(backup, *game) && !WhyNoCopy(*game);
}

}  // namespace

BackupOfGame ExamineBackupOfGame(const EditState& state, const GameFiles& files, GameRead read) {
  BackupOfGame result;
  if (read == GameRead::kJustNow) {
    const BackupView backup = ExamineBackup(state, files);
    if (backup.problem && backup.problem->kind == Failure::Kind::kBackupNoCopy) {
      result.whyNoCopy = backup.problem->reason;
    }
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
  FailureCatcher unreadable;
  std::optional<QByteArray> bytes = ReadWholeFile(files.backup, unreadable);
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

bool RestoreOriginalGame(EditState& state, const GameFiles& files, Reporter& reporter,
                         const LockWait& wait) {
  RestoreFailureReporter worded(reporter);
  const Outcome restore = RestoreGame(files, worded, wait);
  // Unconfirmed, the game is restored all the same, and shown as it now is.
  if (!Succeeded(restore) && restore != Outcome::kChangedUnconfirmed) return false;
  std::optional<EditState> restored = OpenGameImage(files.exe, reporter);
  if (!restored) return false;
  restored->ExeDir = state.ExeDir;
  restored->SettingsText = state.SettingsText;
  restored->Started = true;
  TakeLayoutFromBackup(*restored, ExamineBackup(*restored, files));
  state = std::move(*restored);
  return true;
}

}  // namespace orvandel
