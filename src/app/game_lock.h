#pragma once

#include <functional>

#include "app/game_files.h"
#include "core/reporter.h"
#include "files/folder_lock.h"

namespace orvandel {

// What a change of the game does while its folder is locked, and what came
// of it: reports go to the reporter it is given, which holds them until the
// lock is let go.
using LockedChange = std::function<Status(const FolderLock& lock, Reporter& held)>;

// Runs `change` under the lock of the game's folder, waiting for another
// program's lock as `wait` says, then tells `reporter` what it reported, so
// that no message box or full pipe keeps the lock from other programs, and
// gives what `change` gave. When another program holds the lock past the
// wait, reports kGameBusy, and where the existing folder cannot be locked,
// kCannotLock; either way it runs nothing and gives that failure.
Status ChangeGameLocked(const GameFiles& files, const LockWait& wait, Reporter& reporter,
                        const LockedChange& change);

}  // namespace orvandel
