#pragma once

#include <QString>
#include <optional>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"
#include "files/file_fault.h"

namespace orvandel {

// Refuses an image under 1,000,000 bytes, then scans it into state. Shows one
// error message and returns false when the image is no supported game.
bool CheckAndScan(EditState& state, Reporter& reporter);

// Reads a game executable whole and scans it. A file that cannot be read shows
// the file layer's message; one that is no supported game shows the scan's
// message after the path, so that a caller with several files can tell which.
std::optional<EditState> OpenGameImage(const QString& path, Reporter& reporter);

// The one-time backup: when none exists, the notice, then a copy of the game
// executable as it is on disk that never replaces a backup made meanwhile.
// Returns false after its error message when no backup could be made.
bool MakeBackupOnce(const GameFiles& files, Reporter& reporter, FileFault fault = FileFault::kNone);

}  // namespace orvandel
