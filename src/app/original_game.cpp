#include "app/original_game.h"

#include "app/game_files.h"
#include "app/game_image.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "core/game_names.h"
#include "core/window_text.h"

namespace orvandel {
namespace {

// A restore's failure in the window's words.
class RestoreFailureReporter : public Reporter {
 public:
  explicit RestoreFailureReporter(Reporter& next) : next_(next) {}
  void Error(const QString& text) override { next_.Error(text); }
  void Information(const QString& text) override { next_.Information(text); }
  void Fail(const Failure& failure) override { next_.Error(RestoreFailureText(failure)); }

 private:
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
