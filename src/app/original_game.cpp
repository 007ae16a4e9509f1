#include "app/original_game.h"

#include <QDir>

#include "app/game_files.h"
#include "app/game_image.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "core/game_names.h"

namespace orvandel {
namespace {

QString Shown(const QString& path) { return "\"" + QDir::toNativeSeparators(path) + "\""; }

// Words a restore's failure for the window: what failed, with the system's
// reason, and that the game is unchanged, as a failed restore leaves it.
class RestoreFailureReporter : public Reporter {
 public:
  explicit RestoreFailureReporter(Reporter& next) : next_(next) {}
  void Error(const QString& text) override { next_.Error(text); }
  void Information(const QString& text) override { next_.Information(text); }
  void Fail(const Failure& failure) override {
    next_.Error(QString(kGameExe) + " was not restored and is unchanged: " + What(failure));
  }

 private:
  static QString What(const Failure& failure) {
    using Kind = Failure::Kind;
    const QString because = failure.reason.isEmpty() ? QString() : ": " + failure.reason;
    switch (failure.kind) {
      case Kind::kMissing:
      case Kind::kCannotOpen:
      case Kind::kNoMemory:
      case Kind::kCannotRead:
      case Kind::kShortRead:
        return "cannot read " + Shown(failure.path) + because;
      case Kind::kCannotCreate:
      case Kind::kCannotWrite:
      case Kind::kShortWrite:
      case Kind::kHeldOpen:
        return "cannot write " + Shown(failure.path) + because;
      case Kind::kTooSmall:
      case Kind::kNoCheckSites:
        return Shown(failure.path) + " is no supported game executable";
      case Kind::kBackupNoCopy:
      case Kind::kRestoreNoCopy:
        return Shown(failure.path) + " is no copy of " + Shown(failure.related) + because;
      default:
        return WindowText(failure);
    }
  }

  Reporter& next_;
};

}  // namespace

std::optional<OriginalGame> FindOriginalGame(const EditState& state, const GameFiles& files) {
  const BackupView backup = ExamineBackup(state, files);
  if (!backup.original) return std::nullopt;
  OriginalGame original;
  original.effects = backup.original->Effects;
  original.differsFromGame = backup.original->SiteBytesAsRead != state.SiteBytesAsRead;
  return original;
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
  if (!Succeeded(RestoreGame(files, worded, {}, wait))) return false;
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
