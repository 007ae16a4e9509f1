#pragma once

#include <QString>
#include <vector>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"

namespace orvandel {

// An effect whose stored field or level a settings file changes, as the game
// stored them before and will store them after.
struct EffectChange {
  int effect;
  ResearchField fieldBefore;
  std::int32_t levelBefore;
  ResearchField fieldAfter;
  std::int32_t levelAfter;
};

struct SettingsFileOutcome {
  bool read = false;  // false after the reader's own message
  int keysFound = 0;
  std::vector<EffectChange> changes;  // in window order
};

// Takes the effects a settings file names into a scanned game image, read by
// the window's reader ("-" and pipes as streams, see ReadSettingsInput): where their field or level
// (low 8 bits, no window limits) differs from the stored one, it is encoded into Image; every other
// effect keeps its bytes exactly.
SettingsFileOutcome TakeSettingsFile(EditState& game, const QString& settingsPath,
                                     Reporter& reporter);

enum class UseCaseStatus {
  kDone,
  kCannotUseInput,  // a file cannot be read or used; nothing was written
  kCannotWrite,     // a file cannot be written and keeps its content; a backup made stays
};

struct SettingsFileApply {
  UseCaseStatus status = UseCaseStatus::kCannotUseInput;
  SettingsFileOutcome outcome;
};

// Applies the effects a settings file names to a game executable, holding the
// game folder's lock from the read to the replace, so that applies made at
// once compose. Refuses, writing nothing, a backup that is no copy of this
// game, a naval, infra or trade field for an image whose layout nothing
// tells, and a change of a byte by which another check site is found (a dry
// run too); writes through WriteImageFile, which finds out whether the game
// can be replaced before it makes the one-time backup. A dry run or a file
// that changes nothing writes nothing.
SettingsFileApply ApplySettingsFile(const GameFiles& files, const QString& settingsPath,
                                    bool dryRun, Reporter& reporter);

enum class RestoreResult { kRestored, kAlreadyEqual, kCannotUse, kCannotWrite };

// Replaces the game executable with the backup's bytes through
// WriteImageFile, under the game folder's lock. The backup must scan as a supported game and be a
// copy of the game executable (same size, no difference outside the bytes an
// apply writes); it stays as it is. A missing game executable is created.
RestoreResult RestoreGame(const GameFiles& files, Reporter& reporter);

}  // namespace orvandel
