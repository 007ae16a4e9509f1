#include "image/scanner.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/site_bytes.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::ImagePlan;
using testing::Recorder;
using testing::SitePosition;

const QString kScanFailed =
    QString("Error: ") + "EU2.exe does not match (only version 1.05 or later is supported)";

EditState StateFor(const ImagePlan& plan) {
  EditState state;
  state.Image = BuildImage(plan);
  state.ImageSize = static_cast<std::int32_t>(state.Image.size());
  return state;
}

struct ScanResult {
  bool ok;
  EditState state;
  QStringList messages;
};

ScanResult Scan(const ImagePlan& plan) {
  ScanResult result{false, StateFor(plan), {}};
  Recorder recorder;
  const QByteArray before = result.state.Image;
  result.ok = ScanCheckSites(result.state, recorder);
  EXPECT_EQ(result.state.Image, before) << "the scan must never change the image";
  result.messages = recorder.messages;
  return result;
}

TEST(Scanner, FindsAndDecodesAllSitesInSiteOrder) {
  const ImagePlan plan = testing::RealisticPlan();
  const ScanResult r = Scan(plan);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.isEmpty());
  for (int k = 0; k < kEffectCount; ++k) {
    EXPECT_EQ(r.state.Effects[k].SitePos, SitePosition(plan, k));
    EXPECT_EQ(r.state.Effects[k].Level, plan.sites[k].level);
  }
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
    ImagePlan plan;
    plan.firstSite = c.firstSite;
    const ScanResult r = Scan(plan);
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
    ImagePlan plan;
    plan.gaps.fill(c.gap);
    for (int k = 0; k < kEffectCount; ++k) plan.sites[k].level = static_cast<uint8_t>(k + 1);
    const ScanResult r = Scan(plan);
    EXPECT_EQ(r.ok, c.found) << c.gap;
    if (c.found) {
      // At gap 12 a site's +0 byte is the level byte of the one before.
      EXPECT_EQ(r.state.Effects[25].SitePos, plan.firstSite + 25 * c.gap);
      EXPECT_EQ(r.state.Effects[24].Level, 25);
    } else {
      EXPECT_EQ(r.messages, QStringList{kScanFailed});
      EXPECT_TRUE(r.state.ScanFailed);
    }
  }
}

TEST(Scanner, TheLowestOfSeveralMatchesWins) {
  ImagePlan plan;
  plan.gaps[3] = 60;
  QByteArray image = BuildImage(plan);
  // A copy of site 0 further on, and of site 3 halfway between sites 3 and 4.
  image.replace(400'000, 13, image.mid(plan.firstSite, 13));
  image.replace(SitePosition(plan, 3) + 30, 13, image.mid(SitePosition(plan, 3), 13));

  EditState state;
  state.Image = image;
  state.ImageSize = static_cast<std::int32_t>(image.size());
  Recorder recorder;
  ASSERT_TRUE(ScanCheckSites(state, recorder));
  EXPECT_EQ(state.Effects[0].SitePos, plan.firstSite);
  EXPECT_EQ(state.Effects[4].SitePos, SitePosition(plan, 3) + 30);
  EXPECT_EQ(state.Effects[5].SitePos, SitePosition(plan, 4));
}

TEST(Scanner, AMissingSiteEndsTheScanWithOneMessage) {
  for (const int present : {1, 25}) {
    ImagePlan plan;
    plan.siteCount = present;
    const ScanResult r = Scan(plan);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{kScanFailed});
    EXPECT_TRUE(r.state.ScanFailed);
    EXPECT_EQ(r.state.Effects[present - 1].SitePos, SitePosition(plan, present - 1));
    EXPECT_EQ(r.state.Effects[present], EffectSetting{});
  }
  // Once failed, no further search is made and nothing more is shown.
  EditState state = StateFor(ImagePlan{});
  state.ScanFailed = true;
  Recorder recorder;
  EXPECT_EQ(FindNextSite(state, ImagePlan{}.firstSite, recorder), 0);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST(Scanner, UntestedBytesMayHoldAnythingAndLevelsAreUnsigned) {
  ImagePlan plan;
  const std::uint8_t levels[] = {0x00, 0xC8, 0xFF};
  for (int k = 0; k < kEffectCount; ++k) {
    plan.sites[k].before = 0x8B;
    plan.sites[k].offset = 0x0C;
    plan.sites[k].add = 0x99;
    plan.sites[k].level = levels[k % 3];
  }
  const ScanResult r = Scan(plan);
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
    bool known;
  } cases[] = {
      {{0x24}, {kNaval}, true, true},
      {{0x28}, {kNaval}, false, true},
      {{0x24, 0x28}, {kNaval, kNaval}, false, true},  // the later naval byte decides
      {{0x28, 0x24}, {kNaval, kNaval}, true, true},
      {{0x28, 0x3C, 0x54}, {kNaval, kInfra, kTrade}, false, true},  // naval outranks the rest
      {{0x3C}, {kInfra}, true, true},  // without a naval byte, infra and trade tell
      {{0x54, 0x44}, {kTrade, kInfra}, false, true},
      {{0x44, 0x60, 0x54}, {kInfra, kTrade, kTrade}, true, true},
      // Land, and bytes outside the seven, tell nothing.
      {{0x30, 0x0C, 0x00, 0xFF}, {kLand, kLand, kLand, kLand}, false, false},
  };
  for (const auto& c : cases) {
    ImagePlan plan;
    for (size_t i = 0; i < c.offsets.size(); ++i) plan.sites[i].offset = c.offsets[i];
    const ScanResult r = Scan(plan);
    ASSERT_TRUE(r.ok);
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(r.state.Effects[i].Field, c.fields[i]);
    EXPECT_EQ(r.state.Layout24, c.layout24) << ::testing::PrintToString(c.offsets);
    EXPECT_EQ(r.state.LayoutKnown, c.known) << ::testing::PrintToString(c.offsets);
  }
}

// Another image is a copy of the game when it differs from it only in the
// bytes an apply writes; decoded at the game's sites it tells what it holds.
TEST(SiteBytes, DifferencesAreCountedOutsideTheWrittenBytesOnly) {
  ImagePlan plan;
  const ScanResult game = Scan(plan);
  ASSERT_TRUE(game.ok);
  const QByteArray image = game.state.Image;
  const std::int32_t site = SitePosition(plan, 5);

  QByteArray patched = image;
  for (const int offset : {3, 6, 12}) patched[site + offset] = 0x24;
  EXPECT_EQ(DifferencesOutsideSites(game.state, patched), 0);
  const EditState decoded = DecodeSiteBytes(game.state, SiteBytes(game.state, patched));
  EXPECT_EQ(decoded.Effects[5].Field, kNaval);
  EXPECT_EQ(decoded.Effects[5].Level, 0x24);
  EXPECT_TRUE(decoded.LayoutKnown && decoded.Layout24);
  EXPECT_EQ(SiteBytes(game.state, patched).size(), 78);
  EXPECT_NE(SiteBytes(game.state, patched), SiteBytes(game.state, image));

  QByteArray other = patched;
  for (const std::int32_t p :
       {0, site + 2, site + 4, site + 11, site + 13, static_cast<std::int32_t>(image.size()) - 1}) {
    other[p] = static_cast<char>(~other[p]);
  }
  EXPECT_EQ(DifferencesOutsideSites(game.state, other), 6);
  EXPECT_EQ(DifferencesOutsideSites(game.state, image.left(image.size() - 1)), -1);
  EXPECT_EQ(DifferencesOutsideSites(game.state, image + 'x'), -1);
}

// A file compared chunk by chunk, as it is read, counts what a comparison of
// the whole counts and keeps the same written bytes, wherever a chunk ends: at
// a difference or beside it, at a written byte or beside it.
TEST(SiteBytes, AComparisonInChunksCountsWhatAWholeOneCounts) {
  ImagePlan plan;
  const ScanResult game = Scan(plan);
  ASSERT_TRUE(game.ok);
  const QByteArray image = game.state.Image;
  const qint64 site = SitePosition(plan, 5);
  const qint64 last = image.size() - 1;
  QByteArray other = image;
  for (const int offset : {3, 6, 12}) other[site + offset] = 0x24;
  for (const qint64 p : {qint64{0}, site + 2, site + 4, site + 13, last}) {
    other[p] = static_cast<char>(~other[p]);
  }
  std::vector<qint64> aroundTheSite;
  for (qint64 p = site - 1; p <= site + 14; ++p) aroundTheSite.push_back(p);
  const struct {
    const char* name;
    std::vector<qint64> starts;  // where chunks after the first begin
  } cases[] = {
      {"one chunk", {}},
      {"at differences", {site + 2, site + 4, site + 13, last}},
      {"after differences", {1, site + 3, site + 5, site + 14}},
      {"at written bytes", {site + 3, site + 6, site + 12}},
      {"after written bytes", {site + 4, site + 7, site + 13}},
      {"a byte each around the site", aroundTheSite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SiteComparison comparison(game.state);
    qint64 from = 0;
    std::vector<qint64> ends = c.starts;
    ends.push_back(image.size());
    for (const qint64 end : ends) {
      comparison.Add(from, QByteArrayView(image).sliced(from, end - from),
                     QByteArrayView(other).sliced(from, end - from));
      from = end;
    }
    EXPECT_EQ(comparison.Differences(), 5);
    EXPECT_EQ(comparison.OtherSiteBytes(), SiteBytes(game.state, other));
  }
  EXPECT_EQ(DifferencesOutsideSites(game.state, other), 5);
}

TEST(Scanner, NeverReadsBeyondTheImage) {
  // Sites cut off by the end of a (too small) image are no matches.
  ImagePlan plan;
  plan.size = 4096 + 40 * 25 + 12;  // the last site lacks its level byte
  const ScanResult r = Scan(plan);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.messages, QStringList{kScanFailed});
}

}  // namespace
}  // namespace orvandel
