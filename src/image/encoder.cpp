/*
 * Turns each effect's field and level into the three written bytes of its check site in Image, the
 * reverse of what the scanner decodes. Layout24 picks the offset bytes, so it has to be settled
 * before anything is encoded.
 */
#include "image/encoder.h"

#include "core/effect_catalogue.h"
#include "image/scanner.h"

namespace orvandel {

std::uint8_t OffsetFromField(const EditState& state, ResearchField field) {
  switch (field) {
    case kNaval:
      return state.Layout24 ? 0x24 : 0x28;
    case kInfra:
      return state.Layout24 ? 0x3C : 0x44;
    case kTrade:
      return state.Layout24 ? 0x54 : 0x60;
    // Land has the same offset byte in both layouts, which is why WritesUnknownLayout passes over
    // it.
    default:
      return 0x0C;
  }
}

void EncodeEffect(EditState& state, int effectIndex) {
  const EffectSetting& effect = state.Effects[effectIndex];
  // Only sites the scan found can be written; never bytes outside the image.
  if (effect.SitePos < 0 || effect.SitePos > state.ImageSize - kSiteLength) return;
  const char offset = static_cast<char>(OffsetFromField(state, effect.Field));
  state.Image[effect.SitePos + 3] = offset;
  state.Image[effect.SitePos + 6] = offset;
  // Only the low byte is kept: level 300 is stored as 44.
  state.Image[effect.SitePos + 12] = static_cast<char>(effect.Level & 0xFF);
}

bool WritesUnknownLayout(const EditState& state) {
  if (state.LayoutKnown) return false;
  for (const EffectSetting& effect : state.Effects) {
    if (effect.Field == kNaval || effect.Field == kInfra || effect.Field == kTrade) return true;
  }
  return false;
}

void EncodeSettings(EditState& state) {
  for (const int k : EffectCatalogue::WindowOrder()) EncodeEffect(state, k);
}

}  // namespace orvandel
