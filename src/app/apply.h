#pragma once

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"
#include "files/folder_lock.h"

namespace orvandel {

// The window's apply: encodes the settings into Image and replaces the game
// executable with it through WriteImageFile, under the game folder's lock,
// waited for as `wait` says (a busy game is a failed write); every report
// waits until the lock is let go. Writes nothing when a naval, infra or
// trade field would go into an image of unknown layout, when the file no
// longer holds the bytes read at start-up, or when a written byte would
// change a byte by which another check site is found. Every failure has been
// reported, a failed write followed by kGameNotWritten; gives the first.
Status ApplySettings(EditState& state, const GameFiles& files, Reporter& reporter,
                     const LockWait& wait = {});

}  // namespace orvandel
