#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>

#include "core/edit_state.h"
#include "core/reporter.h"

namespace orvandel {

// The smallest game executable the scanner accepts.
inline constexpr std::int32_t kMinImageSize = 1'000'000;
// Last position the first search tests.
inline constexpr std::int32_t kFirstSearchEnd = 500'000;
// Follow-on searches test prev + 10 .. prev + 100.
inline constexpr std::int32_t kNextSiteMinGap = 10;
inline constexpr std::int32_t kNextSiteMaxGap = 100;
// Bytes of a check site, from its position to its level byte.
inline constexpr std::int32_t kSiteLength = 13;

// True when a whole check site at p lies within the image.
bool IsWithinImage(const EditState& state, std::int32_t p);

// True when the nine tested bytes of a check site stand at position p.
bool IsCheckSiteAt(const EditState& state, std::int32_t p);

// Position of the first of the nine tested bytes of a check site at p that
// `image` does not hold; nothing when it holds them all.
std::optional<std::int32_t> MissingTestedByte(QByteArrayView image, std::int32_t p);

// Finds and decodes the 26 check sites into Effects and sets Layout24.
// On failure shows one error message and returns false.
bool ScanCheckSites(EditState& state, Reporter& reporter);

// Decodes every effect's field and level from the site at its SitePos and
// sets the layout: the last naval byte decides; without one, the infra and
// trade bytes; LayoutKnown is false when no site tells.
void DecodeSites(EditState& state);

// The same from the bytes the encoder writes, three per effect in effect
// order (offset, add and level byte, as SiteBytes gives them), not from Image.
void DecodeWrittenBytes(EditState& state, QByteArrayView siteBytes);

// Position of the site 10 to 100 bytes after prev, or 0 after one message.
std::int32_t FindNextSite(EditState& state, std::int32_t prev, Reporter& reporter);

// The field an offset byte selects; the naval bytes also set Layout24.
ResearchField FieldFromOffset(EditState& state, std::uint8_t offsetByte);

}  // namespace orvandel
