#include "image/site_bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/scanner.h"

namespace orvandel {
namespace {

std::array<qsizetype, kEffectCount * kWrittenOffsets.size()> WrittenPositions(
    const EditState& state) {
  std::array<qsizetype, kEffectCount * kWrittenOffsets.size()> positions{};
  std::size_t i = 0;
  for (const EffectSetting& effect : state.Effects) {
    for (const int offset : kWrittenOffsets) positions[i++] = effect.SitePos + offset;
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

qint64 DifferencesIn(const char* a, const char* b, qsizetype length) {
  if (length <= 0 || std::memcmp(a, b, static_cast<std::size_t>(length)) == 0) return 0;
  qint64 count = 0;
  for (qsizetype i = 0; i < length; ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

}  // namespace

QByteArray SiteBytes(const EditState& state, QByteArrayView image) {
  QByteArray bytes;
  for (const EffectSetting& effect : state.Effects) {
    for (const int offset : kWrittenOffsets) {
      const qsizetype p = effect.SitePos + offset;
      bytes += p >= 0 && p < image.size() ? image[p] : '\0';
    }
  }
  return bytes;
}

qint64 DifferencesOutsideSites(const EditState& state, QByteArrayView other) {
  const QByteArrayView image(state.Image.constData(), state.ImageSize);
  if (other.size() != image.size()) return -1;
  qint64 count = 0;
  qsizetype from = 0;
  for (const qsizetype written : WrittenPositions(state)) {
    const qsizetype to = std::clamp(written, from, image.size());
    count += DifferencesIn(image.data() + from, other.data() + from, to - from);
    from = std::min(to + 1, image.size());
  }
  return count + DifferencesIn(image.data() + from, other.data() + from, image.size() - from);
}

std::optional<SiteOverlap> OverwrittenSite(const EditState& sites, QByteArrayView image) {
  for (int k = 0; k < kEffectCount; ++k) {
    const std::optional<std::int32_t> missing = MissingTestedByte(image, sites.Effects[k].SitePos);
    if (!missing) continue;
    for (int j = 0; j < kEffectCount; ++j) {
      for (const int offset : kWrittenOffsets) {
        if (sites.Effects[j].SitePos + offset == *missing)
          return SiteOverlap{k, *missing, j, offset};
      }
    }
    return SiteOverlap{k, *missing, -1, 0};
  }
  return std::nullopt;
}

EditState DecodeAtSites(const EditState& state, const QByteArray& other) {
  EditState decoded;
  decoded.Image = other;
  decoded.ImageSize = static_cast<std::int32_t>(other.size());
  for (int k = 0; k < kEffectCount; ++k) decoded.Effects[k].SitePos = state.Effects[k].SitePos;
  DecodeSites(decoded);
  return decoded;
}

}  // namespace orvandel
