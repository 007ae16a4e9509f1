#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>

namespace orvandel {

// Research field of an effect; the same index selects the item of a field box.
using ResearchField = std::int32_t;
inline constexpr ResearchField kLand = 0;
inline constexpr ResearchField kNaval = 1;
inline constexpr ResearchField kInfra = 2;
inline constexpr ResearchField kTrade = 3;

// The word for each field, by ResearchField: the field boxes' items and the
// words of a settings file.
inline constexpr std::array<std::string_view, 4> kFieldWords{"land", "naval", "infra", "trade"};

// The word for a field as the game gets it: a value outside 0..3 is written as land.
constexpr std::string_view FieldWord(ResearchField field) {
  return field >= kLand && field <= kTrade ? kFieldWords[static_cast<std::size_t>(field)]
                                           : kFieldWords[kLand];
}

// Highest level the window offers for a field; the settings checker warns above it.
constexpr std::int32_t LevelMaximum(ResearchField field) {
  return field == kLand || field == kNaval ? 60 : 10;
}

inline constexpr int kEffectCount = 26;

struct EffectSetting {
  ResearchField Field = kLand;
  // Only the low 8 bits reach the image; the full value is kept as edited.
  std::int32_t Level = 0;
  std::int32_t SitePos = 0;

  friend bool operator==(const EffectSetting&, const EffectSetting&) = default;
};

// The one record of a run, owned by the window and passed explicitly.
struct EditState {
  QString ExeDir;
  QByteArray SettingsText;
  bool Started = false;
  bool Filling = false;
  bool ScanFailed = false;
  bool Layout24 = false;
  // A site's offset byte (or the backup's) told the layout; with every site
  // on land nothing does, and naval, infra and trade cannot be written.
  bool LayoutKnown = false;
  std::array<EffectSetting, kEffectCount> Effects{};
  // The game executable's bytes; QByteArray keeps a zero byte after the last one.
  QByteArray Image;
  std::int32_t ImageSize = 0;
  // The bytes the encoder writes, as read: an apply checks the file on disk
  // still holds them before it replaces it.
  QByteArray SiteBytesAsRead;
};

}  // namespace orvandel
