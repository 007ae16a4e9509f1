#pragma once

#include <QString>

#include "core/edit_state.h"
#include "core/reporter.h"
#include "files/file_fault.h"

namespace orvandel {

inline constexpr char kGameExeWriteName[] = "EU2.exe";

// The apply: encodes, writes Image over the game executable and reports.
// Returns true when the file was written (the window then closes). The success
// message is left out when the first argument is exactly "-s".
bool ApplySettings(EditState& state, const QString& firstArgument, Reporter& reporter,
                   FileFault fault = FileFault::kNone);

}  // namespace orvandel
