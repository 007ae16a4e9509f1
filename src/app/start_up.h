#pragma once

#include <QString>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"
#include "files/folder_lock.h"

namespace orvandel {

// The once-only start-up up to the fill, on the game resolved from exeDir, the
// window's folder, which becomes state.ExeDir: read the game executable,
// make it writable, check its size, scan it and make the one-time backup
// (under the game folder's lock, waited for as `wait` says: a busy game ends
// the start-up as a failed backup does).
// Returns true when the program goes on to fill the window; false when it must
// end (one message has then been shown) or the sequence had already begun.
bool RunStartUp(EditState& state, const QString& exeDir, const GameFiles& files, Reporter& reporter,
                const LockWait& wait = {});

}  // namespace orvandel
