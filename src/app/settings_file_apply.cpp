#include "app/settings_file_apply.h"

#include <QByteArrayView>

#include "app/game_image.h"
#include "core/effect_catalogue.h"
#include "files/whole_file.h"
#include "image/encoder.h"
#include "image/scanner.h"
#include "settings/settings_reader.h"

namespace orvandel {
namespace {

// The field the game gets for a stored field value: the encoder writes land
// for anything outside the four.
ResearchField StoredField(ResearchField field) {
  return field >= kLand && field <= kTrade ? field : kLand;
}

}  // namespace

SettingsFileOutcome TakeSettingsFile(EditState& game, const QString& settingsPath,
                                     Reporter& reporter) {
  SettingsFileOutcome outcome;
  const std::array<EffectSetting, kEffectCount> before = game.Effects;
  if (!LoadSettings(game, settingsPath, reporter)) return outcome;
  outcome.read = true;
  for (const int k : EffectCatalogue::WindowOrder()) {
    const std::string_view key = EffectCatalogue::Record(k).settingsKey;
    if (FindSettingsLine(game.SettingsText, key).isEmpty()) continue;
    ++outcome.keysFound;
    const EffectSetting& was = before[k];
    EffectSetting& now = game.Effects[k];
    const ResearchField field = StoredField(now.Field);
    const std::int32_t level = now.Level & 0xFF;
    // A site that already holds this setting keeps its bytes, odd ones included.
    if (field == was.Field && level == was.Level) {
      now = was;
      continue;
    }
    EncodeEffect(game, k);
    outcome.changes.push_back({k, was.Field, was.Level, field, level});
  }
  return outcome;
}

bool WriteGameWithBackup(const EditState& game, const GameFiles& files, Reporter& reporter) {
  // A game executable that cannot be replaced gets no backup either: then
  // nothing at all changes.
  if (MayReplace(files.exe) && !MakeBackupOnce(files, reporter)) return false;
  if (!WriteImageFile(files.exe, QByteArrayView(game.Image.constData(), game.ImageSize),
                      reporter)) {
    reporter.Error(files.exeName + " write error!");
    return false;
  }
  return true;
}

RestoreResult RestoreGame(const GameFiles& files, Reporter& reporter) {
  const std::optional<EditState> backup = OpenGameImage(files.backup, reporter);
  if (!backup) return RestoreResult::kCannotRead;
  const QByteArrayView original(backup->Image.constData(), backup->ImageSize);
  if (IsExistingFile(files.exe)) {
    const std::optional<QByteArray> current = ReadWholeFile(files.exe, reporter);
    if (!current) return RestoreResult::kCannotRead;
    if (QByteArrayView(*current) == original) return RestoreResult::kAlreadyEqual;
  }
  if (!WriteImageFile(files.exe, original, reporter)) return RestoreResult::kCannotWrite;
  return RestoreResult::kRestored;
}

}  // namespace orvandel
