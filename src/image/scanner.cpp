#include "image/scanner.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace orvandel {
namespace {

struct TestedByte {
  int offset;
  std::uint8_t value;
};

// mov eax,[ecx+d8] / add ecx,imm8 / call [eax+34h] / cmp eax,imm8
constexpr std::array<TestedByte, 9> kPattern{{
    {1, 0x8B},
    {2, 0x41},
    {4, 0x83},
    {5, 0xC1},
    {7, 0xFF},
    {8, 0x50},
    {9, 0x34},
    {10, 0x83},
    {11, 0xF8},
}};

std::uint8_t ByteAt(const EditState& state, std::int32_t p) {
  return static_cast<std::uint8_t>(state.Image[p]);
}

// Which layout an infra or trade byte belongs to: true for 24, false for 28.
std::optional<bool> LayoutOfNonNavalByte(std::uint8_t b) {
  if (b == 0x3C || b == 0x54) return true;
  if (b == 0x44 || b == 0x60) return false;
  return std::nullopt;
}

// Decodes every effect from its offset and level bytes, as `bytesOf` gives
// them for effect k (nothing for a site outside the image), and sets the
// layout: see DecodeSites.
template <typename BytesOf>
void DecodeEach(EditState& state, const BytesOf& bytesOf) {
  std::optional<bool> layoutFromOtherBytes;
  bool sawNavalByte = false;
  for (int k = 0; k < kEffectCount; ++k) {
    const std::optional<std::pair<std::uint8_t, std::uint8_t>> bytes = bytesOf(k);
    if (!bytes) continue;
    const auto [offsetByte, level] = *bytes;
    sawNavalByte = sawNavalByte || offsetByte == 0x24 || offsetByte == 0x28;
    if (const auto layout = LayoutOfNonNavalByte(offsetByte)) layoutFromOtherBytes = layout;
    state.Effects[k].Level = level;
    state.Effects[k].Field = FieldFromOffset(state, offsetByte);
  }
  // Naval bytes decide; without one, the infra and trade bytes tell the layout
  // just as well. A game whose sites all test land tells nothing.
  if (!sawNavalByte && layoutFromOtherBytes) state.Layout24 = *layoutFromOtherBytes;
  state.LayoutKnown = sawNavalByte || layoutFromOtherBytes.has_value();
}

}  // namespace

bool IsWithinImage(const EditState& state, std::int32_t p) {
  return p >= 0 && static_cast<qsizetype>(p) + kSiteLength <= state.ImageSize;
}

bool IsCheckSiteAt(const EditState& state, std::int32_t p) {
  if (!IsWithinImage(state, p)) return false;
  for (const TestedByte& t : kPattern) {
    if (ByteAt(state, p + t.offset) != t.value) return false;
  }
  return true;
}

std::optional<std::int32_t> MissingTestedByte(QByteArrayView image, std::int32_t p) {
  for (const TestedByte& t : kPattern) {
    const qsizetype at = static_cast<qsizetype>(p) + t.offset;
    if (at < 0 || at >= image.size() || static_cast<std::uint8_t>(image[at]) != t.value) {
      return static_cast<std::int32_t>(at);
    }
  }
  return std::nullopt;
}

bool ScanCheckSites(EditState& state, Reporter& reporter) {
  // Most positions fail on the opcode byte at +1; test it before the rest.
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(state.Image.constData());
  const std::int32_t last = std::min(kFirstSearchEnd, state.ImageSize - kSiteLength);
  std::optional<std::int32_t> first;
  for (std::int32_t p = 0; p <= last; ++p) {
    if (bytes[p + 1] == 0x8B && bytes[p + 2] == 0x41 && IsCheckSiteAt(state, p)) {
      first = p;
      break;
    }
  }
  if (!first) {
    reporter.Fail(Status(Status::Kind::kNoCheckSites));
    return false;
  }

  std::int32_t position = *first;
  for (int k = 0; k < kEffectCount; ++k) {
    if (k > 0) {
      position = FindNextSite(state, position, reporter);
      if (position == 0) return false;
    }
    state.Effects[k].SitePos = position;
  }
  DecodeSites(state);
  return true;
}

void DecodeSites(EditState& state) {
  DecodeEach(state, [&state](int k) -> std::optional<std::pair<std::uint8_t, std::uint8_t>> {
    const std::int32_t p = state.Effects[k].SitePos;
    if (!IsWithinImage(state, p)) return std::nullopt;
    return std::pair{ByteAt(state, p + 3), ByteAt(state, p + 12)};
  });
}

void DecodeWrittenBytes(EditState& state, QByteArrayView siteBytes) {
  DecodeEach(state, [siteBytes](int k) -> std::optional<std::pair<std::uint8_t, std::uint8_t>> {
    const qsizetype first = qsizetype{k} * 3;
    if (first + 2 >= siteBytes.size()) return std::nullopt;
    return std::pair{static_cast<std::uint8_t>(siteBytes[first]),
                     static_cast<std::uint8_t>(siteBytes[first + 2])};
  });
}

std::int32_t FindNextSite(EditState& state, std::int32_t prev, Reporter& reporter) {
  if (state.ScanFailed) return 0;
  for (std::int32_t q = prev + kNextSiteMinGap; q <= prev + kNextSiteMaxGap; ++q) {
    if (IsCheckSiteAt(state, q)) return q;
  }
  reporter.Fail(Status(Status::Kind::kNoCheckSites));
  state.ScanFailed = true;
  return 0;
}

ResearchField FieldFromOffset(EditState& state, std::uint8_t offsetByte) {
  switch (offsetByte) {
    case 0x24:
      state.Layout24 = true;
      return kNaval;
    case 0x28:
      state.Layout24 = false;
      return kNaval;
    case 0x3C:
    case 0x44:
      return kInfra;
    case 0x54:
    case 0x60:
      return kTrade;
    default:
      return kLand;
  }
}

}  // namespace orvandel
