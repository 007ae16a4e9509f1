#include "app/save_settings.h"

#include "app/game_files.h"
#include "core/game_names.h"
#include "core/window_text.h"
#include "files/paths.h"
#include "files/replace.h"
#include "settings/settings_writer.h"

namespace orvandel {
QByteArray SavedSettingsText(const EditState& state) {
  return WriteSettingsText(
      state.Effects, QByteArray("Research requirements of ") + kGameExe + ", saved by orvandel");
}

std::optional<QString> SaveRefusal(const GameFiles& files, const QString& path) {
  const std::optional<QString> gameFile = GameFileWrittenBy(files, path);
  if (!gameFile) return std::nullopt;
  return SaveRefusalText(FullPath(path), FullPath(*gameFile), *gameFile == files.exe);
}

bool SaveSettingsFile(const EditState& state, const GameFiles& files, const QString& path,
                      Reporter& reporter) {
  if (const std::optional<QString> refusal = SaveRefusal(files, path)) {
    reporter.Error(*refusal);
    return false;
  }
  FailureCatcher failure;
  const ReplaceResult saved = WriteOutputFile(path, SavedSettingsText(state), failure);
  if (saved == ReplaceResult::kReplaced) return true;
  if (saved == ReplaceResult::kUnconfirmed) {
    // Saved all the same: say so, not that nothing was.
    reporter.ErrorWithDetails(SavedUnconfirmedText(FullPath(path), failure.caught->reason),
                              WindowDetails(*failure.caught));
    return true;
  }
  const Failure unsaved{failure.caught ? failure.caught->kind : Failure::Kind::kCannotWrite,
                        FullPath(path), failure.caught ? failure.caught->reason : QString()};
  reporter.ErrorWithDetails(SaveFailureText(unsaved), WindowDetails(unsaved));
  return false;
}

}  // namespace orvandel
