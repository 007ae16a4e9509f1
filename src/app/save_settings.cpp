/*
 * Turns the window's settings into titled text and writes it to the chosen path, once that path is
 * cleared.
 */
#include "app/save_settings.h"

#include "app/game_files.h"
#include "core/game_names.h"
#include "files/replace.h"
#include "settings/settings_writer.h"

namespace orvandel {

QByteArray SavedSettingsText(const EditState& state) {
  return WriteSettingsText(
      state.Effects, QByteArray("Research requirements of ") + kGameExe + ", saved by orvandel");
}

Status SaveSettingsFile(const EditState& state, const GameFiles& files, const QString& path,
                        Reporter& reporter) {
  TaskReporter saving(Status::Task::kSave, reporter);
  // Checked here because WriteOutputFile gets only a path and bytes, nothing that tells it which
  // files are the game's.
  if (Status refusal = GameFileRefusal(files, path); !refusal.IsDone()) {
    return Reported(refusal, saving);
  }
  return Reported(WriteOutputFile(path, SavedSettingsText(state)), saving);
}

}  // namespace orvandel
