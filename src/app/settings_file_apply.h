#pragma once

#include <QString>
#include <vector>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"
#include "files/folder_lock.h"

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

// What a settings file makes of a game.
struct SettingsFileOutcome {
  int keysFound = 0;
  std::vector<EffectChange> changes;  // in window order
};

// Applies the effects a settings file names to a game executable: where their
// field or level (low 8 bits, no window limits) differs from the stored one,
// it is encoded; every other effect keeps its bytes exactly. The settings are
// read first, by the window's reader ("-" and pipes as streams, see
// ReadSettingsInput); then the game folder's lock is held, waited for as
// `wait` says, from the game's read to its replace, so that applies made at
// once compose, and every report waits until it is let go. Refuses, writing
// nothing, a backup that is no copy of this game, a naval, infra or trade
// field for an image whose layout nothing tells, and a change of a byte by
// which another check site is found (a dry run too); writes through
// WriteImageFile, which finds out whether the game can be replaced before it
// makes the one-time backup. A dry run or a file that changes nothing writes
// nothing. Every failure is reported; the outcome comes with what came of the
// apply once the settings are taken into the game, a failure after that too.
Result<SettingsFileOutcome> ApplySettingsFile(const GameFiles& files, const QString& settingsPath,
                                              bool dryRun, Reporter& reporter,
                                              const LockWait& wait = {});

// The same for settings already read, whole, as ReadSettingsInput reads them.
Result<SettingsFileOutcome> ApplySettingsText(const GameFiles& files, const QByteArray& content,
                                              bool dryRun, Reporter& reporter,
                                              const LockWait& wait = {});

}  // namespace orvandel
