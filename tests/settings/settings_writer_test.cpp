/*
 * Checks the text made from a set of effects: its layout, the level bytes, and that the reader
 * gets the same settings back. The last two tests pass the text to TakeSettingsText and start from
 * other values, so an effect that is not read shows.
 */
#include "settings/settings_writer.h"

#include <gtest/gtest.h>

#include <QList>

#include "core/effect_catalogue.h"
#include "settings/settings_reader.h"

namespace orvandel {
namespace {

// Fields run through all four values, and levels go up to 250, so each still fits a byte.
std::array<EffectSetting, kEffectCount> Mixed() {
  std::array<EffectSetting, kEffectCount> effects{};
  for (int k = 0; k < kEffectCount; ++k) effects[k] = {k % 4, k * 10, 1000 + k};
  return effects;
}

TEST(SettingsWriterTest, WritesTitleThenEveryKeyInWindowOrderWithCrLf) {
  const QByteArray text = WriteSettingsText(Mixed(), "My title");
  const QList<QByteArray> lines = text.split('\n');
  // 28 pieces: the title, 26 keys and an empty rest.
  ASSERT_EQ(lines.size(), 1 + kEffectCount + 1);  // the last split is after the final CR LF
  EXPECT_EQ(lines[0], "My title\r");
  EXPECT_EQ(lines[1], "AllowMerchants;naval;210\r");  // effect 21: field 1, level 210
  EXPECT_EQ(lines[19], "AllowArtillery;land;0\r");    // window position 18
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(text.count("\r\n"), 1 + kEffectCount);
  // Equal counts mean that no LF stands without its CR.
  EXPECT_EQ(text.count('\n'), text.count("\r\n"));
}

TEST(SettingsWriterTest, LevelsAreWrittenAsTheGameStoresThem) {
  auto effects = Mixed();
  const struct {
    std::int32_t level;
    const char* written;
  } cases[] = {{300, "44"}, {-1, "255"}, {256, "0"}, {128, "128"}, {7, "7"}};
  for (const auto& c : cases) {
    effects[13].Level = c.level;
    const QByteArray text = WriteSettingsText(effects, "t");
    EXPECT_TRUE(text.contains(QByteArray("\r\nAllowShipyard;naval;") + c.written + "\r\n"))
        << c.level;
  }
}

TEST(SettingsWriterTest, ReadingTheTextGivesBackTheSettings) {
  auto written = Mixed();
  written[0].Field = 7;  // no such field: the game gets land
  EditState state;
  for (EffectSetting& e : state.Effects) e = {kTrade, 99, 5};
  // If the title's second line got through, Brewery would read as land 3 instead of naval 250.
  TakeSettingsText(state, WriteSettingsText(written, "line one\r\nAllowBrewery;land;3"));
  for (int k = 0; k < kEffectCount; ++k) {
    const ResearchField field = written[k].Field <= kTrade ? written[k].Field : kLand;
    EXPECT_EQ(state.Effects[k], (EffectSetting{field, written[k].Level & 0xFF, 5})) << k;
  }
}

TEST(SettingsWriterTest, AZeroByteInTheTitleDoesNotHideTheSettings) {
  const auto written = Mixed();
  // The zero byte must become a blank, or the reader would stop inside the title.
  const QByteArray title("before\0after", 12);
  const QByteArray text = WriteSettingsText(written, title);
  EXPECT_TRUE(text.startsWith("before after\r\n"));
  EditState state;
  for (EffectSetting& e : state.Effects) e = {kTrade, 99, 5};
  TakeSettingsText(state, text);
  for (int k = 0; k < kEffectCount; ++k) {
    EXPECT_EQ(state.Effects[k], (EffectSetting{written[k].Field, written[k].Level & 0xFF, 5})) << k;
  }
}

}  // namespace
}  // namespace orvandel
