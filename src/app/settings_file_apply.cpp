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

// The apply once the settings are read, under the game folder's lock: the
// outcome as `taken` once the settings are taken into the game.
Status ApplySettingsContent(const GameFiles& files, const QByteArray& content, bool dryRun,
                            const FolderLock& lock, Reporter& reporter,
                            std::optional<SettingsFileOutcome>& taken) {
  // Read through the lock's handle on the folder, as the write goes.
  Result<EditState> game = OpenGameImage(files.exe, lock.Ref());
  if (!game) return Reported(game.status(), reporter);
  // Applying over a backup of another game would leave no way back.
  const BackupView backup = ExamineBackup(*game, files, lock.Ref());
  if (!backup.problem.IsDone()) return Reported(backup.problem, reporter);
  TakeLayoutFromBackup(*game, backup);
  taken = TakeSettingsContent(*game, content);
  if (WritesUnknownLayout(*game)) {
    return Reported(Status(Status::Kind::kLayoutUnknown, FullPath(files.exe)), reporter);
  }
  const QByteArrayView image(game->Image.constData(), game->ImageSize);
  // A dry run tells of this refusal too, as the apply would meet it.
  if (Status kept = KeepsCheckSites(files, *game, image); !kept.IsDone()) {
    return Reported(kept, reporter);
  }
  if (taken->changes.empty()) return Status::Done();
  // What the real run would be refused, where it can be known without
  // writing anything.
  if (dryRun) return Reported(WhyReplaceWouldFail(files.exe), reporter);

  const Status written =
      WriteImageFile(files, lock, ImageWrite{image, *game, /*makeBackup=*/true}, reporter);
  // The replace itself failed (no refusal before it, no other program's
  // hold): the game keeps its content, which is said too.
  if (written.kind == Status::Kind::kCannotWrite || written.kind == Status::Kind::kShortWrite) {
    reporter.Fail(Status(Status::Kind::kGameNotWritten, FullPath(files.exe)));
  }
  return written;
}

}  // namespace

Result<SettingsFileOutcome> ApplySettingsFile(const GameFiles& files, const QString& settingsPath,
                                              bool dryRun, Reporter& reporter,
                                              const LockWait& wait) {
  // Read before the lock is taken: standard input may wait for a person or
  // another program, and no apply of theirs may wait for it.
  const Result<QByteArray> content = ReadSettingsInput(settingsPath);
  if (!content) return Reported(content.status(), reporter);
  return ApplySettingsText(files, *content, dryRun, reporter, wait);
}

Result<SettingsFileOutcome> ApplySettingsText(const GameFiles& files, const QByteArray& content,
                                              bool dryRun, Reporter& reporter,
                                              const LockWait& wait) {
  std::optional<SettingsFileOutcome> taken;
  Status status =
      ChangeGameLocked(files, wait, reporter, [&](const FolderLock& lock, Reporter& held) {
        return ApplySettingsContent(files, content, dryRun, lock, held, taken);
      });
  if (!taken) return status;
  return {std::move(*taken), std::move(status)};
}

}  // namespace orvandel
