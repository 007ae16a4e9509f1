#include "app/settings_file_apply.h"

#include <QByteArrayView>
#include <QFileInfo>

#include "app/game_image.h"
#include "app/write_image_file.h"
#include "core/effect_catalogue.h"
#include "files/folder_lock.h"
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
  // Standard input and pipes too: installers pipe settings in.
  const std::optional<QByteArray> content = ReadSettingsInput(settingsPath, reporter);
  if (!content) return outcome;
  TakeSettingsText(game, *content);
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

SettingsFileApply ApplySettingsFile(const GameFiles& files, const QString& settingsPath,
                                    bool dryRun, Reporter& reporter) {
  SettingsFileApply result;
  const FolderLock lock(files.folder);
  std::optional<EditState> game = OpenGameImage(files.exe, reporter);
  if (!game) return result;
  // Applying over a backup of another game would leave no way back.
  const BackupView backup = ExamineBackup(*game, files);
  if (backup.problem) {
    reporter.Fail(*backup.problem);
    return result;
  }
  TakeLayoutFromBackup(*game, backup);
  result.outcome = TakeSettingsFile(*game, settingsPath, reporter);
  if (!result.outcome.read) return result;
  if (WritesUnknownLayout(*game)) {
    reporter.Fail({Failure::Kind::kLayoutUnknown, FullPath(files.exe), {}});
    return result;
  }
  const QByteArrayView image(game->Image.constData(), game->ImageSize);
  // A dry run tells of this refusal too, as the apply would meet it.
  if (!KeepsCheckSites(files, *game, image, reporter)) return result;
  result.status = UseCaseStatus::kDone;
  if (result.outcome.changes.empty() || dryRun) return result;

  const ImageWrite write{image, *game, /*makeBackup=*/true};
  switch (WriteImageFile(files, lock, write, reporter)) {
    case ImageWriteResult::kWritten:
      break;
    case ImageWriteResult::kRefused:
      result.status = UseCaseStatus::kCannotUseInput;
      break;
    case ImageWriteResult::kReplaceFailed:
      reporter.Fail({Failure::Kind::kGameNotWritten, FullPath(files.exe), {}});
      [[fallthrough]];
    case ImageWriteResult::kNotWritable:
      result.status = UseCaseStatus::kCannotWrite;
      break;
  }
  return result;
}

RestoreResult RestoreGame(const GameFiles& files, Reporter& reporter) {
  const FolderLock lock(files.folder);
  // A backup that an earlier version made beside a link is used only where
  // the game's own is missing, and only as a copy of this game (below).
  const bool besideLink = !IsExistingFile(files.backup) && !files.backupBesideLink.isEmpty() &&
                          IsExistingFile(files.backupBesideLink);
  const QString backupFile = besideLink ? files.backupBesideLink : files.backup;
  const std::optional<EditState> backup = OpenGameImage(backupFile, reporter);
  if (!backup) return RestoreResult::kCannotUse;
  const QByteArrayView original(backup->Image.constData(), backup->ImageSize);
  if (IsExistingFile(files.exe)) {
    // Only compared, so read chunk by chunk, never whole.
    const std::optional<ImageComparison> current = CompareWithImage(*backup, files.exe, reporter);
    if (!current) return RestoreResult::kCannotUse;
    if (HoldsImageAsRead(*backup, *current)) return RestoreResult::kAlreadyEqual;
    // After a game update the backup is an older game: putting it back would
    // lose the new one.
    if (const std::optional<QString> why = WhyNoCopy(*current)) {
      reporter.Fail(
          {Failure::Kind::kRestoreNoCopy, FullPath(backupFile), *why, 0, FullPath(files.exe)});
      return RestoreResult::kCannotUse;
    }
  }
  if (besideLink) {
    // From now on the one backup lies beside the game, where every spelling finds it.
    const CopyOutcome copy = CopyFileWithoutReplacing(backupFile, files.backup, lock);
    if (!copy) {
      reporter.Fail({Failure::Kind::kBackupNotMade, FullPath(files.backup), copy.reason});
      return RestoreResult::kCannotWrite;
    }
  }
  switch (WriteImageFile(files, lock, {original, *backup}, reporter)) {
    case ImageWriteResult::kWritten:
      return RestoreResult::kRestored;
    case ImageWriteResult::kRefused:
      return RestoreResult::kCannotUse;
    case ImageWriteResult::kNotWritable:
    case ImageWriteResult::kReplaceFailed:
      break;
  }
  return RestoreResult::kCannotWrite;
}

}  // namespace orvandel
