#pragma once

#include <QString>
#include <cstdint>

#include "app/edit_state.h"
#include "app/reporter.h"
#include "image/file_fault.h"

namespace orvandel {

inline constexpr char kGameExeWriteName[] = "EU2.exe";

// The offset byte of a research field in the layout in force.
std::uint8_t OffsetFromField(const EditState& state, ResearchField field);

// Writes each effect's offset byte at +3 and +6 and its level's low 8 bits at
// +12 of its check site in Image. Nothing else of Image changes.
void EncodeSettings(EditState& state);

// The apply: encodes, writes Image over the game executable and reports.
// Returns true when the file was written (the window then closes). The success
// message is left out when the first argument is exactly "-s".
bool ApplySettings(EditState& state, const QString& firstArgument, Reporter& reporter,
                   FileFault fault = FileFault::kNone);

}  // namespace orvandel
