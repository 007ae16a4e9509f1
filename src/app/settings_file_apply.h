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
// the window's reader: where their field or level (low 8 bits, no window
// limits) differs from the stored one, it is encoded into Image; every other
// effect keeps its bytes exactly.
SettingsFileOutcome TakeSettingsFile(EditState& game, const QString& settingsPath,
                                     Reporter& reporter);

// Writes the changed image over the game executable in one step, after the
// one-time backup. Shows its messages and returns false when nothing was written.
bool WriteGameWithBackup(const EditState& game, const GameFiles& files, Reporter& reporter);

enum class RestoreResult { kRestored, kAlreadyEqual, kCannotRead, kCannotWrite };

// Replaces the game executable with the backup's bytes, in one step; the
// backup must scan as a supported game and stays as it is. A missing game
// executable is created.
RestoreResult RestoreGame(const GameFiles& files, Reporter& reporter);

}  // namespace orvandel
