#pragma once

#include "app/game_files.h"
#include "core/reporter.h"
#include "files/folder_lock.h"

namespace orvandel {

// Replaces the game executable with the backup's bytes through
// WriteImageFile, under the game folder's lock, waited for as `wait` says;
// every report waits until the lock is let go, each failure told as met by
// a restore (Task::kRestore). The backup must scan as a supported game and
// be a copy of the game executable (same size, no difference outside the
// bytes an apply writes); it stays as it is. Where the game's own backup is
// missing, one that an earlier version made beside the link the game was
// named through serves, and becomes the game's. A missing game executable is
// created. kAlreadyDone where the game holds the backup's bytes already.
Status RestoreGame(const GameFiles& files, Reporter& reporter, const LockWait& wait = {});

}  // namespace orvandel
