/*
 * Compares images and decodes copies through the three bytes per check site that the encoder
 * writes. SiteComparison sorts those positions once, then walks each chunk between them, counting
 * differences in the gaps and storing the other image's written bytes in effect order.
 * DecodeSiteBytes can turn bytes in that order back into settings.
 */
#include "image/site_bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/scanner.h"

namespace orvandel {
namespace {

qint64 DifferencesIn(const char* a, const char* b, qint64 length) {
  if (length <= 0 || std::memcmp(a, b, static_cast<std::size_t>(length)) == 0) return 0;
  qint64 count = 0;
  for (qint64 i = 0; i < length; ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

}  // namespace

QByteArray SiteBytes(const EditState& state, QByteArrayView image) {
  QByteArray bytes;
  for (const EffectSetting& effect : state.Effects) {
    for (const int offset : kWrittenOffsets) {
      const qsizetype p = effect.SitePos + offset;
      // A position outside the image still takes its place as a zero, so effect k's bytes start at
      // index 3k.
      bytes += p >= 0 && p < image.size() ? image[p] : '\0';
    }
  }
  return bytes;
}

SiteComparison::SiteComparison(const EditState& sites)
    : otherSiteBytes_(static_cast<qsizetype>(kCount), '\0') {
  int i = 0;
  for (const EffectSetting& effect : sites.Effects) {
    for (const int offset : kWrittenOffsets) {
      // Sorting by position can lose the effect order, so the index goes along: effect 2's +6 byte
      // has index 7.
      written_[static_cast<std::size_t>(i)] = {qint64{effect.SitePos} + offset, i};
      ++i;
    }
  }
  std::sort(written_.begin(), written_.end());
}

void SiteComparison::Add(qint64 offset, QByteArrayView mine, QByteArrayView other) {
  const qint64 end = offset + std::min(mine.size(), other.size());
  const auto inChunk = [&](const std::pair<qint64, int>& w) { return w.first >= offset; };
  // The first byte not yet compared. A chunk of 20 bytes at offset 100 with written bytes at 105
  // and 108 is compared as 100-104, 106-107 and 109-119.
  qint64 from = offset;
  for (auto w = std::find_if(written_.begin(), written_.end(), inChunk);
       w != written_.end() && w->first < end; ++w) {
    const qint64 at = w->first;
    otherSiteBytes_[w->second] = other[at - offset];
    // Only sites that no scan placed can share a written position.
    if (at < from) continue;
    differences_ +=
        DifferencesIn(mine.data() + (from - offset), other.data() + (from - offset), at - from);
    from = at + 1;
  }
  differences_ +=
      DifferencesIn(mine.data() + (from - offset), other.data() + (from - offset), end - from);
}

qint64 DifferencesOutsideSites(const EditState& state, QByteArrayView other) {
  const QByteArrayView image(state.Image.constData(), state.ImageSize);
  if (other.size() != image.size()) return -1;
  SiteComparison comparison(state);
  comparison.Add(0, image, other);
  return comparison.Differences();
}

std::optional<SiteOverlap> OverwrittenSite(const EditState& sites, QByteArrayView image) {
  for (int k = 0; k < kEffectCount; ++k) {
    const std::optional<std::int32_t> missing = MissingTestedByte(image, sites.Effects[k].SitePos);
    if (!missing) continue;
    for (int j = 0; j < kEffectCount; ++j) {
      for (const int offset : kWrittenOffsets) {
        // With effect 0 at 1000 and effect 1 at 1010, effect 0's level byte at 1012 lands on
        // effect 1's tested +2 byte, which gives {1, 1012, 0, 12}.
        if (sites.Effects[j].SitePos + offset == *missing)
          return SiteOverlap{k, *missing, j, offset};
      }
    }
    return SiteOverlap{k, *missing, -1, 0};
  }
  return std::nullopt;
}

EditState DecodeSiteBytes(const EditState& state, QByteArrayView siteBytes) {
  // A new state, so the layout comes from the copy's own bytes and not from state.
  EditState decoded;
  for (int k = 0; k < kEffectCount; ++k) decoded.Effects[k].SitePos = state.Effects[k].SitePos;
  decoded.SiteBytesAsRead = siteBytes.toByteArray();
  DecodeWrittenBytes(decoded, siteBytes);
  return decoded;
}

}  // namespace orvandel
