/*
 * Checks how settings text becomes effect values. The fixture writes a text to a temporary file,
 * loads it through LoadSettings into its EditState and then compares the effects, the kept text
 * and the recorded messages. ParseSettingsLine and FindSettingsLine are also called directly, to
 * test the splitting of one line and the search for a key's line apart from the file.
 */
#include "settings/settings_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/effect_catalogue.h"
#include "image_builder.h"
#include "recorder.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using testing::Recorder;
using testing::WriteFile;

// Positions in state.Effects of the keys the tests use; they follow the catalogue's order, not the
// order of keys in a file.
constexpr int kMerchants = 21, kArtillery = 0, kShipyard = 13, kFort2 = 3, kBrewery = 25,
              kGovernors = 20;

// Every effect starts on naval 33, so that untouched effects are easy to tell.
class SettingsReaderTest : public ::testing::Test {
 protected:
  SettingsReaderTest() {
    for (EffectSetting& e : state.Effects) e = {kNaval, 33, 0};
  }
  // Each call overwrites the same file but keeps the state, so effects set by one load are still
  // there at the next. A failed ASSERT leaves only this function, not the test that called it.
  void LoadText(const QByteArray& text) {
    const QString path = dir.path() + "/test.ksr";
    ASSERT_TRUE(WriteFile(path, text));
    LoadSettings(state, path, recorder);
  }
  void ExpectUntouchedExcept(std::initializer_list<int> changed) {
    for (int k = 0; k < kEffectCount; ++k) {
      if (std::find(changed.begin(), changed.end(), k) != changed.end()) continue;
      EXPECT_EQ(state.Effects[k], (EffectSetting{kNaval, 33, 0})) << "effect " << k;
    }
  }

  QTemporaryDir dir;
  EditState state;
  Recorder recorder;
};

// Brewery must stay untouched although it is named twice: once on the title line, once in the
// wrong letter case. "Infra" falls back to trade and "many" to 0, and neither brings a message, as
// the reader accepts such values silently.
TEST_F(SettingsReaderTest, ReadsTheExampleFile) {
  LoadText(
      "AllowBrewery;land;1\r\n"  // the first line is never read
      "AllowMerchants;trade;2\r\n"
      "AllowArtillery; land ;12 ; was 20\r\n"
      "\r\n"
      "AllowShipyard;naval\r\n"
      "AllowLevel2Fort;Infra;4\r\n"
      "allowbrewery;land;5\r\n"
      "AllowMerchants;land;9\r\n"
      "AllowGovernors;infra;many");
  EXPECT_EQ(state.Effects[kMerchants], (EffectSetting{kTrade, 2, 0}));
  EXPECT_EQ(state.Effects[kArtillery], (EffectSetting{kLand, 12, 0}));
  EXPECT_EQ(state.Effects[kShipyard], (EffectSetting{kNaval, 0, 0}));
  EXPECT_EQ(state.Effects[kFort2], (EffectSetting{kTrade, 4, 0}));
  EXPECT_EQ(state.Effects[kGovernors], (EffectSetting{kInfra, 0, 0}));
  ExpectUntouchedExcept({kMerchants, kArtillery, kShipyard, kFort2, kGovernors});
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(SettingsReaderTest, ParsesFieldWordsAndLevelTexts) {
  // Only the third part is the level, so "5;6;7" gives 5. Levels such as 300 and -3 come out
  // whole: fitting them to a byte is not done at this step.
  const struct {
    const char* line;
    ResearchField field;
    std::int32_t level;
  } cases[] = {
      {"AllowShipyard;naval", kNaval, 0},
      {"AllowShipyard;", kTrade, 0},
      {"AllowShipyard;;", kTrade, 0},
      {"AllowShipyard; naval ;  5", kNaval, 5},
      {"AllowShipyard;\tinfra\t;\t$3C\t", kInfra, 60},
      {"AllowShipyard;naval;5;note", kNaval, 5},
      {"AllowShipyard;naval;5;6;7", kNaval, 5},
      {"AllowShipyard;Land;1", kTrade, 1},
      {"AllowShipyard;NAVAL;1", kTrade, 1},
      {"AllowShipyard;trade;-3", kTrade, -3},
      {"AllowShipyard;land;300", kLand, 300},
      {"AllowShipyard;land;12.5", kLand, 0},
      {"AllowShipyard;land;-0x10", kLand, 0},
      {"AllowShipyard;la nd;1", kTrade, 1},
  };
  for (const auto& c : cases) {
    // Neither start value is a result any row expects, so an output that was not written shows up.
    ResearchField field = -1;
    std::int32_t level = -99;
    ParseSettingsLine(c.line, field, level);
    EXPECT_EQ(field, c.field) << c.line;
    EXPECT_EQ(level, c.level) << c.line;
  }
  // No ";" at all leaves both untouched.
  ResearchField field = -1;
  std::int32_t level = -99;
  ParseSettingsLine("", field, level);
  ParseSettingsLine("AllowShipyard", field, level);
  EXPECT_EQ(field, -1);
  EXPECT_EQ(level, -99);
}

TEST_F(SettingsReaderTest, OnlyLinesThatStartWithKeyAndSemicolonAfterCrLfCount) {
  const struct {
    QByteArray text;
    bool read;
  } cases[] = {
      {"AllowShipyard;land;1", false},            // first line
      {"\r\nAllowShipyard;land;1", true},         // after a blank first line
      {"title\nAllowShipyard;land;1\n", false},   // LF alone is no line end
      {"title\rAllowShipyard;land;1\r", false},   // nor is CR alone
      {"title\r\n AllowShipyard;land;1", false},  // blank in front of the key
      {"title\r\nAllowShipyard ;land;1", false},  // blank before the ";"
      {"title\r\nAllowShipyardX;land;1", false},  // longer key
      {"title\r\nallowshipyard;land;1", false},   // other capitals
      {QByteArray("title\r\n") + '\0' + "\r\nAllowShipyard;land;1", false},  // NUL ends the text
      {"", false},
  };
  for (const auto& c : cases) {
    // The second row sets land 1; without this reset the rows after it would still find that value
    // and seem to have been read.
    state.Effects[kShipyard] = {kNaval, 33, 0};
    LoadText(c.text);
    EXPECT_EQ(state.Effects[kShipyard] == (EffectSetting{kLand, 1, 0}), c.read)
        << c.text.toStdString();
    ExpectUntouchedExcept({kShipyard});
  }
  EXPECT_TRUE(recorder.messages.isEmpty());
}

// "Naval" gives trade and "lots" gives 0. The good line further down is not used as a fallback.
TEST_F(SettingsReaderTest, TheFirstLineOfAKeyWinsEvenWhenUnreadable) {
  LoadText("x\r\nAllowShipyard;Naval;lots\r\nAllowShipyard;naval;5");
  EXPECT_EQ(state.Effects[kShipyard], (EffectSetting{kTrade, 0, 0}));
}

TEST_F(SettingsReaderTest, LinesAreCutAfter1200Characters) {
  const QByteArray key = "AllowShipyard;naval;";
  // 20 characters of key and field, 1179 blanks and the "7" make 1200. The level is 7 and not 78,
  // since the blanks are trimmed after the cut.
  const QByteArray padding(1200 - key.size() - 1, ' ');
  // "7" is the 1200th character; "8" is cut off.
  const QByteArray settings = "x\r\n" + key + padding + "78";
  EXPECT_EQ(FindSettingsLine(settings, "AllowShipyard").size(), 1200);
  LoadText(settings);
  EXPECT_EQ(state.Effects[kShipyard], (EffectSetting{kNaval, 7, 0}));
  // The last line needs no CR LF after it, and a line ends at the next CR LF.
  EXPECT_EQ(FindSettingsLine("x\r\nAllowBrewery;land;3", "AllowBrewery"), "AllowBrewery;land;3");
  EXPECT_EQ(FindSettingsLine("x\r\nAllowBrewery;land;3\r\nnext", "AllowBrewery"),
            "AllowBrewery;land;3");
}

TEST_F(SettingsReaderTest, SettingsTextHoldsTheLastFileReadUpToItsFirstNul) {
  // The length 18 counts the zero byte: 5 + 2 + 4 + 1 + 6. Without it the array itself would end
  // at "line" and the reader's own cut would go untested.
  LoadText(QByteArray("first\r\nline\0hidden", 18));
  EXPECT_EQ(state.SettingsText, "first\r\nline");
  LoadText("only LF\nAllowBrewery;land;5\n");
  EXPECT_EQ(state.SettingsText, "only LF\nAllowBrewery;land;5\n");
  ExpectUntouchedExcept({});
}

TEST_F(SettingsReaderTest, MissingFileChangesNothingAfterItsOneMessage) {
  LoadText("x\r\nAllowBrewery;land;5");
  const QByteArray text = state.SettingsText;
  // Brewery is put back by hand so that a failed load which applied the old text again would show
  // as land 5.
  state.Effects[kBrewery] = {kNaval, 33, 0};
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ksr"));

  // The current directory belongs to the whole process. It is changed so that the messages show
  // bare file names, and has to be restored before the fixture removes the folder.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  LoadSettings(state, "default.ksr", recorder);
  LoadSettings(state, "folder.ksr", recorder);
  QStringList expected{"Error: File default.ksr not found", "Error: File folder.ksr not found"};
  // A file the system cannot read, where it can be made so.
  if (testing::SystemRecording::Available()) {
    testing::SystemRecording system(dir.path());
    system.Refuse({testing::SystemFault::Call::kRead, "test.ksr"});
    LoadSettings(state, "test.ksr", recorder);
    expected << "Error: Cannot read file: \"" + testing::ShownPath(dir.path() + "/test.ksr") +
                    "\" !";
  }
  QDir::setCurrent(previous);

  EXPECT_EQ(recorder.messages, expected);
  EXPECT_EQ(state.SettingsText, text);
  ExpectUntouchedExcept({});

  // A later good file works as usual.
  LoadText("x\r\nAllowBrewery;land;5");
  EXPECT_EQ(state.Effects[kBrewery], (EffectSetting{kLand, 5, 0}));
}

}  // namespace
}  // namespace orvandel
