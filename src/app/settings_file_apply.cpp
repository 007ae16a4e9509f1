#include "app/settings_file_apply.h"

#include <QByteArrayView>
#include <QFileInfo>

#include "app/game_image.h"
#include "app/game_lock.h"
#include "app/write_image_file.h"
#include "core/effect_catalogue.h"
#include "files/folder_lock.h"
#include "files/paths.h"
#include "files/replace.h"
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

// The effects `content` names taken into the game, as TakeSettingsText reads them.
SettingsFileOutcome TakeSettingsContent(EditState& game, const QByteArray& content) {
  SettingsFileOutcome outcome;
  const std::array<EffectSetting, kEffectCount> before = game.Effects;
  TakeSettingsText(game, content);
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

// The apply once the settings are read, under the game folder's lock.
void ApplySettingsContent(const GameFiles& files, const QByteArray& content, bool dryRun,
                          const FolderLock& lock, Reporter& reporter, SettingsFileApply& result) {
  // Read through the lock's handle on the folder, as the write goes.
  std::optional<EditState> game = OpenGameImage(files.exe, reporter, lock.Ref());
  if (!game) return;
  // Applying over a backup of another game would leave no way back.
  const BackupView backup = ExamineBackup(*game, files, lock.Ref());
  if (backup.problem) {
    reporter.Fail(*backup.problem);
    return;
  }
  TakeLayoutFromBackup(*game, backup);
  result.outcome = TakeSettingsContent(*game, content);
  if (WritesUnknownLayout(*game)) {
    reporter.Fail({Failure::Kind::kLayoutUnknown, FullPath(files.exe), {}});
    return;
  }
  const QByteArrayView image(game->Image.constData(), game->ImageSize);
  // A dry run tells of this refusal too, as the apply would meet it.
  if (!KeepsCheckSites(files, *game, image, reporter)) return;
  result.status = Outcome::kDone;
  if (result.outcome.changes.empty()) return;
  if (dryRun) {
    // What the real run would be refused, where it can be known without
    // writing anything.
    if (const std::optional<Failure> refusal = WhyReplaceWouldFail(files.exe)) {
      reporter.Fail(*refusal);
      result.status =
          refusal->kind == Failure::Kind::kHeldOpen ? Outcome::kBusy : Outcome::kCannotWrite;
    }
    return;
  }

  result.status =
      WriteImageFile(files, lock, ImageWrite{image, *game, /*makeBackup=*/true}, reporter);
  if (result.status == Outcome::kReplaceFailed) {
    reporter.Fail({Failure::Kind::kGameNotWritten, FullPath(files.exe), {}});
  }
}

}  // namespace

SettingsFileApply ApplySettingsFile(const GameFiles& files, const QString& settingsPath,
                                    bool dryRun, Reporter& reporter, const LockWait& wait) {
  // Read before the lock is taken: standard input may wait for a person or
  // another program, and no apply of theirs may wait for it.
  const std::optional<QByteArray> content = ReadSettingsInput(settingsPath, reporter);
  if (!content) return {};
  return ApplySettingsText(files, *content, dryRun, reporter, wait);
}

SettingsFileApply ApplySettingsText(const GameFiles& files, const QByteArray& content, bool dryRun,
                                    Reporter& reporter, const LockWait& wait) {
  SettingsFileApply result;
  const Outcome locked =
      ChangeGameLocked(files, wait, reporter, [&](const FolderLock& lock, Reporter& held) {
        ApplySettingsContent(files, content, dryRun, lock, held, result);
      });
  if (locked != Outcome::kDone) result.status = locked;
  return result;
}

}  // namespace orvandel
