#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <optional>
#include <utility>

#include "core/edit_state.h"

namespace orvandel {

// Where the encoder writes in a check site: the offset byte, the add byte and
// the level byte.
inline constexpr std::array<int, 3> kWrittenOffsets{3, 6, 12};

// The bytes the encoder writes (+3, +6 and +12 of each effect's site), in
// effect order, as they stand in `image`; the sites are state's.
QByteArray SiteBytes(const EditState& state, QByteArrayView image);

// Compares another image with state's in order, a chunk at a time, as a file
// is read: counts the bytes that differ outside the bytes the encoder writes
// at state's sites, and keeps the other image's written bytes. Each range
// between written bytes is compared whole first; bytes are counted one by one
// only where it differs.
class SiteComparison {
 public:
  explicit SiteComparison(const EditState& sites);

  // The bytes at `offset` of state's image (`mine`) and of the other image,
  // of one length; chunks come in order, each where the one before ended.
  void Add(qint64 offset, QByteArrayView mine, QByteArrayView other);

  // Differing bytes outside the written bytes, in the chunks added so far.
  qint64 Differences() const { return differences_; }
  // The other image's written bytes, as SiteBytes gives them: '\0' for a
  // byte in no chunk added.
  const QByteArray& OtherSiteBytes() const { return otherSiteBytes_; }

 private:
  static constexpr std::size_t kCount = kEffectCount * kWrittenOffsets.size();
  // Written positions in ascending order, each with its index in SiteBytes.
  std::array<std::pair<qint64, int>, kCount> written_{};
  qint64 differences_ = 0;
  QByteArray otherSiteBytes_;
};

// How many bytes of `other` differ from state.Image outside the bytes the
// encoder writes at state's sites; -1 when the sizes differ.
qint64 DifferencesOutsideSites(const EditState& state, QByteArrayView other);

// A copy of state's game (its backup, say), known by the bytes the encoder
// writes, as SiteBytes gives them, decoded at state's sites: fields, levels
// and, where its offset bytes tell, the layout. Those bytes are its
// SiteBytesAsRead; its Image stays empty, since outside them a copy holds
// what state's image holds.
EditState DecodeSiteBytes(const EditState& state, QByteArrayView siteBytes);

// A check site that an image no longer holds where the scan found it, because
// a byte written for another site lies on one of its tested bytes: sites 10
// or 11 bytes apart share bytes.
struct SiteOverlap {
  int site;               // the site no scan would find
  std::int32_t position;  // its tested byte that differs
  int writtenBy;          // the site whose written byte that is; -1 for none
  int writtenOffset;      // +3, +6 or +12 of that site
};

// The first of state's sites whose tested bytes `image` does not hold all,
// or nothing when every site stands where the scan found it.
std::optional<SiteOverlap> OverwrittenSite(const EditState& sites, QByteArrayView image);

}  // namespace orvandel
