/*
 * Checks the scan that finds the check sites in an image and decodes each into a position, field
 * and level. Most tests describe an image as an ImageSpec, let Scan build it and run
 * ScanCheckSites, then compare the resulting state and messages with that same spec. Two tables
 * pin how far the searches reach. Where a spec cannot describe the state needed, the test fills an
 * EditState by hand and calls the scanner directly.
 */
#include "image/scanner.h"

#include <gtest/gtest.h>

#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::ImageSpec;
using testing::Recorder;
using testing::SitePosition;

// Recorder puts "Error: " in front, so a match also proves that the message came through Error and
// not Information.
const QString kScanFailed = QString("Error: ") + kScanFailedMessage;

// ImageSize is a field of its own and has to match the length of Image, so whoever sets one sets
// both.
EditState StateFor(const ImageSpec& spec) {
  EditState state;
  state.Image = BuildImage(spec);
  state.ImageSize = static_cast<std::int32_t>(state.Image.size());
  return state;
}

struct ScanResult {
  bool ok;
  EditState state;
  QStringList messages;
};

// The copy taken before the scan keeps the old bytes even if the scan writes to the state's image,
// so the comparison shows such a write. It has to be EXPECT, as ASSERT works only in functions
// that return void.
ScanResult Scan(const ImageSpec& spec) {
  ScanResult result{false, StateFor(spec), {}};
  Recorder recorder;
  const QByteArray before = result.state.Image;
  result.ok = ScanCheckSites(result.state, recorder);
  EXPECT_EQ(result.state.Image, before) << "the scan must never change the image";
  result.messages = recorder.messages;
  return result;
}

TEST(Scanner, FindsAndDecodesAllSitesInSiteOrder) {
  const ImageSpec spec = testing::RealisticSpec();
  const ScanResult r = Scan(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.isEmpty());
  for (int k = 0; k < kEffectCount; ++k) {
    EXPECT_EQ(r.state.Effects[k].SitePos, SitePosition(spec, k));
    EXPECT_EQ(r.state.Effects[k].Level, spec.sites[k].level);
  }
  // The loop leaves the fields out, so one naval, one infra and one trade site are spelled out
  // here.
  EXPECT_EQ(r.state.Effects[2].Field, kNaval);
  EXPECT_EQ(r.state.Effects[3].Field, kInfra);
  EXPECT_EQ(r.state.Effects[7].Field, kTrade);
  EXPECT_FALSE(r.state.Layout24);
  EXPECT_FALSE(r.state.ScanFailed);
}

TEST(Scanner, FirstSearchCoversPositionsZeroTo500000) {
  const struct {
    std::int32_t firstSite;
    bool found;
  } cases[] = {{0, true}, {500'000, true}, {500'001, false}};
  for (const auto& c : cases) {
    ImageSpec spec;
    spec.firstSite = c.firstSite;
    const ScanResult r = Scan(spec);
    EXPECT_EQ(r.ok, c.found) << c.firstSite;
    if (c.found) {
      EXPECT_EQ(r.state.Effects[0].SitePos, c.firstSite);
      EXPECT_TRUE(r.messages.isEmpty());
    } else {
      EXPECT_EQ(r.messages, QStringList{kScanFailed});
      EXPECT_FALSE(r.state.ScanFailed);  // only a follow-on search sets it
      EXPECT_EQ(r.state.Effects[0], EffectSetting{});
    }
  }
}

TEST(Scanner, FollowOnSitesLie12To100BytesOn) {
  const struct {
    std::int32_t gap;
    bool found;
  } cases[] = {{12, true}, {13, true}, {100, true}, {101, false}};
  for (const auto& c : cases) {
    ImageSpec spec;
    spec.gaps.fill(c.gap);
    // Levels 1 to 26 tell the sites apart. At gap 12 the level of site 24 is also the first byte
    // of site 25, and it must still read as 25.
    for (int k = 0; k < kEffectCount; ++k) spec.sites[k].level = static_cast<uint8_t>(k + 1);
    const ScanResult r = Scan(spec);
    EXPECT_EQ(r.ok, c.found) << c.gap;
    if (c.found) {
      // At gap 12 a site's +0 byte is the level byte of the one before.
      EXPECT_EQ(r.state.Effects[25].SitePos, spec.firstSite + 25 * c.gap);
      EXPECT_EQ(r.state.Effects[24].Level, 25);
    } else {
      EXPECT_EQ(r.messages, QStringList{kScanFailed});
      EXPECT_TRUE(r.state.ScanFailed);
    }
  }
}

TEST(Scanner, TheLowestOfSeveralMatchesWins) {
  ImageSpec spec;
  // The wider gap puts site 4 at +60 from site 3 and leaves room for a 13-byte copy at +30. The
  // copy comes first and becomes effect 4, so the real site 4 moves to effect 5.
  spec.gaps[3] = 60;
  QByteArray image = BuildImage(spec);
  // A copy of site 0 further on, and of site 3 halfway between sites 3 and 4.
  image.replace(400'000, 13, image.mid(spec.firstSite, 13));
  image.replace(SitePosition(spec, 3) + 30, 13, image.mid(SitePosition(spec, 3), 13));

  EditState state;
  state.Image = image;
  state.ImageSize = static_cast<std::int32_t>(image.size());
  Recorder recorder;
  ASSERT_TRUE(ScanCheckSites(state, recorder));
  EXPECT_EQ(state.Effects[0].SitePos, spec.firstSite);
  EXPECT_EQ(state.Effects[4].SitePos, SitePosition(spec, 3) + 30);
  EXPECT_EQ(state.Effects[5].SitePos, SitePosition(spec, 4));
}

TEST(Scanner, AMissingSiteEndsTheScanWithOneMessage) {
  // With 1 site the first follow-on search fails, with 25 the last one. Sites found before that
  // keep their values.
  for (const int present : {1, 25}) {
    ImageSpec spec;
    spec.siteCount = present;
    const ScanResult r = Scan(spec);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{kScanFailed});
    EXPECT_TRUE(r.state.ScanFailed);
    EXPECT_EQ(r.state.Effects[present - 1].SitePos, SitePosition(spec, present - 1));
    EXPECT_EQ(r.state.Effects[present], EffectSetting{});
  }
  // Once failed, no further search is made and nothing more is shown.
  EditState state = StateFor(ImageSpec{});
  state.ScanFailed = true;
  Recorder recorder;
  // This image has all its sites, so the 0 comes from the flag set by hand.
  EXPECT_EQ(FindNextSite(state, ImageSpec{}.firstSite, recorder), 0);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST(Scanner, UntestedBytesMayHoldAnythingAndLevelsAreUnsigned) {
  ImageSpec spec;
  // Read as signed bytes, 0xC8 and 0xFF would be -56 and -1; they must come out as 200 and 255.
  const std::uint8_t levels[] = {0x00, 0xC8, 0xFF};
  for (int k = 0; k < kEffectCount; ++k) {
    spec.sites[k].before = 0x8B;
    spec.sites[k].offset = 0x0C;
    spec.sites[k].add = 0x99;
    spec.sites[k].level = levels[k % 3];
  }
  const ScanResult r = Scan(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.state.Effects[0].Level, 0);
  EXPECT_EQ(r.state.Effects[1].Level, 200);
  EXPECT_EQ(r.state.Effects[2].Level, 255);
}

TEST(Scanner, FieldsAndLayoutFromOffsetBytes) {
  // Offset bytes of the sites, in site order; the rest stay on land.
  const struct {
    std::vector<std::uint8_t> offsets;
    std::vector<ResearchField> fields;
    bool layout24;
  } cases[] = {
      {{0x24}, {kNaval}, true},
      {{0x28}, {kNaval}, false},
      {{0x24, 0x28}, {kNaval, kNaval}, false},  // the later naval byte decides
      {{0x28, 0x24}, {kNaval, kNaval}, true},
      {{0x28, 0x3C, 0x54}, {kNaval, kInfra, kTrade}, false},  // naval outranks infra/trade
      {{0x3C}, {kInfra}, true},  // without a naval byte, infra and trade tell
      {{0x54, 0x44}, {kTrade, kInfra}, false},
      {{0x44, 0x60, 0x54}, {kInfra, kTrade, kTrade}, true},
      {{0x30, 0x0C, 0x00, 0xFF}, {kLand, kLand, kLand, kLand}, false},
  };
  for (const auto& c : cases) {
    ImageSpec spec;
    // Sites past the listed ones must decode as land: another naval site among them would decide
    // the layout in place of the infra and trade bytes.
    for (size_t i = 0; i < c.offsets.size(); ++i) spec.sites[i].offset = c.offsets[i];
    const ScanResult r = Scan(spec);
    ASSERT_TRUE(r.ok);
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(r.state.Effects[i].Field, c.fields[i]);
    EXPECT_EQ(r.state.Layout24, c.layout24) << ::testing::PrintToString(c.offsets);
  }
}

TEST(Scanner, NeverReadsBeyondTheImage) {
  // Sites cut off by the end of a (too small) image are no matches.
  ImageSpec spec;
  // The last site starts at 4096 + 1000 = 5096, so its level byte would be at 5108, while the last
  // index of the image is 5107.
  spec.size = 4096 + 40 * 25 + 12;  // the last site lacks its level byte
  const ScanResult r = Scan(spec);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.messages, QStringList{kScanFailed});
}

}  // namespace
}  // namespace orvandel
