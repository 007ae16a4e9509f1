#pragma once

#include <cstdint>

#include "core/edit_state.h"

namespace orvandel {

// The offset byte of a research field in the layout in force.
std::uint8_t OffsetFromField(const EditState& state, ResearchField field);

// Writes one effect's offset byte at +3 and +6 and its level's low 8 bits at
// +12 of its check site in Image; a site outside the image is left alone.
void EncodeEffect(EditState& state, int effectIndex);

// True when a naval, infra or trade field would be written into an image
// whose layout nothing told: its offset byte would be a guess.
bool WritesUnknownLayout(const EditState& state);

// Writes each effect's offset byte at +3 and +6 and its level's low 8 bits at
// +12 of its check site in Image. Nothing else of Image changes.
void EncodeSettings(EditState& state);

}  // namespace orvandel
