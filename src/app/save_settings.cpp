#include "app/save_settings.h"

#include <QDir>

#include "app/game_files.h"
#include "core/game_names.h"
#include "files/paths.h"
#include "files/replace.h"
#include "settings/settings_writer.h"

namespace orvandel {
namespace {

QString Shown(const QString& path) { return "\"" + QDir::toNativeSeparators(path) + "\""; }

}  // namespace

QByteArray SavedSettingsText(const EditState& state) {
  return WriteSettingsText(
      state.Effects, QByteArray("Research requirements of ") + kGameExe + ", saved by orvandel");
}

bool SaveSettingsFile(const EditState& state, const GameFiles& files, const QString& path,
                      Reporter& reporter) {
  if (const std::optional<QString> gameFile = GameFileWrittenBy(files, path)) {
    const QString what = *gameFile == files.exe ? "the game executable " : "the game's backup ";
    reporter.Error("Settings are not saved as " + Shown(FullPath(path)) + ": that name is " + what +
                   Shown(FullPath(*gameFile)) + ". Choose another name.");
    return false;
  }
  FailureCatcher failure;
  if (WriteOutputFile(path, SavedSettingsText(state), failure)) return true;
  const QString reason = failure.caught && !failure.caught->reason.isEmpty()
                             ? failure.caught->reason
                             : QString("the file could not be written whole");
  reporter.Error("Cannot save the settings to " + Shown(FullPath(path)) + ": " + reason +
                 ". Nothing was saved.");
  return false;
}

}  // namespace orvandel
