#pragma once

#include <QString>
#include <array>
#include <optional>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"
#include "files/folder_lock.h"

namespace orvandel {

// The game as its one-time backup keeps it, where that backup is a copy of the
// window's game by the rule a restore uses.
struct OriginalGame {
  // The backup's settings, decoded at the window's check sites: what the
  // window's settings are compared with.
  std::array<EffectSetting, kEffectCount> effects{};
  // A restore would change the game executable as it is on disk now, which
  // another program may have changed since the window read it: the game is
  // missing, or a copy of the backup that does not hold its bytes.
  bool differsFromGameOnDisk = false;
};

// How FindOriginalGame learns what the game on disk holds.
enum class GameRead {
  // The window's game as it has just read it, at its start-up: neither file
  // is read whole, and the backup is compared with it chunk by chunk.
  kJustNow,
  // Whatever another program may have made of it since: the backup is read
  // whole once, and the game on disk compared with it chunk by chunk. For a
  // menu's opening, not for every edit.
  kAgain,
};

// What the backup is to the window's game, read as `read` says.
struct BackupOfGame {
  // Where the backup is a copy of the window's game.
  std::optional<OriginalGame> original;
  // Where it exists, can be told apart and is no copy: why (WhyNoCopy's
  // words). After a game update the backup is the older game.
  std::optional<QString> whyNoCopy;
};
BackupOfGame ExamineBackupOfGame(const EditState& state, const GameFiles& files,
                                 GameRead read = GameRead::kAgain);

// Nothing where the backup is missing, unreadable or no copy of the window's
// game.
std::optional<OriginalGame> FindOriginalGame(const EditState& state, const GameFiles& files,
                                             GameRead read = GameRead::kAgain);

// True where an effect as the window holds it is not as the original game has it.
bool DiffersFromOriginal(const EffectSetting& current, const EffectSetting& original);

// "Original game: naval 12".
QString OriginalSettingText(const EffectSetting& original);

// Puts the original game back for the window: the game executable gets its
// backup's bytes through the same restore as orvandel-cli's, then is read and
// scanned into state as the start-up does, so that a later apply checks the
// file against the restored bytes. Gives what RestoreGame gave where state
// holds the restored game (kChangedUnconfirmed too); otherwise the failure,
// reported, and state is as it was.
Status RestoreOriginalGame(EditState& state, const GameFiles& files, Reporter& reporter,
                           const LockWait& wait = {});

}  // namespace orvandel
