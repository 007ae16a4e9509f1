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
// Done when the program goes on to fill the window; kAlreadyDone where the
// sequence had already begun; else the failure after which it must end,
// reported.
Status RunStartUp(EditState& state, const QString& exeDir, const GameFiles& files,
                  Reporter& reporter, const LockWait& wait = {});

}  // namespace orvandel
