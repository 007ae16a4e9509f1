#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <optional>

#include "core/edit_state.h"

namespace orvandel {

// Where the encoder writes in a check site: the offset byte, the add byte and
// the level byte.
inline constexpr std::array<int, 3> kWrittenOffsets{3, 6, 12};

// The bytes the encoder writes (+3, +6 and +12 of each effect's site), in
// effect order, as they stand in `image`; the sites are state's.
QByteArray SiteBytes(const EditState& state, QByteArrayView image);

// How many bytes of `other` differ from state.Image outside the bytes the
// encoder writes at state's sites; -1 when the sizes differ.
qint64 DifferencesOutsideSites(const EditState& state, QByteArrayView other);

// Another image of the same game (its backup, say) decoded at state's sites:
// fields, levels and, where its offset bytes tell, the layout.
EditState DecodeAtSites(const EditState& state, const QByteArray& other);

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
