/*
 * These tests run the step that writes the window's settings into the game executable. Each
 * generates an image from a plan, stores it in a temporary folder and decodes it into an edit
 * state. It then changes the decoded effects and either encodes them in memory or applies them to
 * the file. The results are judged by single bytes at the check sites, by whole files and by the
 * exact messages shown. Load has to run before the state, the plan or the original bytes are used.
 */
#include "app/apply.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app/game_image.h"
#include "image/encoder.h"
#include "image/scanner.h"
#include "image_builder.h"
#include "recorder.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::ImagePlan;
using testing::ReadFile;
using testing::Recorder;
using testing::SitePosition;
using testing::WriteFile;

// A game folder holding a generated executable, decoded as the start-up does.
class PatchWriterTest : public ::testing::Test {
 protected:
  // The state gets its image from memory, not by reading the file back. A second Load in one test
  // overwrites the file and these fields, which lets a test loop over several plans in one folder.
  void Load(const ImagePlan& plan, const QString& fileName = "EU2.exe") {
    this->plan = plan;
    original = BuildImage(plan);
    ASSERT_TRUE(WriteFile(dir.path() + "/" + fileName, original));
    state.ExeDir = dir.path();
    state.Image = original;
    state.ImageSize = static_cast<std::int32_t>(original.size());
    ASSERT_TRUE(CheckAndScan(state, dir.path() + "/EU2.exe").IsDone());
  }
  QByteArray OnDisk(const QString& fileName = "EU2.exe") const {
    return ReadFile(dir.path() + "/" + fileName);
  }
  // Counts from the start of site k: +3 and +6 are the two field-offset bytes, +12 is the level
  // byte. The position comes from the fixture's plan, so that must be the plan the image was built
  // from. The cast keeps bytes from 0x80 up from comparing as negative numbers.
  std::uint8_t SiteByte(const QByteArray& image, int k, int offset) const {
    return static_cast<std::uint8_t>(image[SitePosition(plan, k) + offset]);
  }

  QTemporaryDir dir;
  ImagePlan plan;
  // The bytes as generated: the yardstick for every check that a refused or failed apply left the
  // file alone.
  QByteArray original;
  EditState state;
  Recorder recorder;
};

// No setting is touched between decoding and encoding, so any byte that differs means the two
// disagree about a layout. Both rounds share one recorder, so a message from either would show.
TEST_F(PatchWriterTest, ApplyingTheDecodedSettingsReproducesTheFile) {
  for (const bool layout24 : {false, true}) {
    Load(testing::RealisticPlan(layout24));
    ASSERT_TRUE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
    EXPECT_EQ(OnDisk(), original);
    EXPECT_TRUE(recorder.messages.isEmpty());
  }
}

// Each effect owns three bytes, two for its field and one for its level, so 78 changed bytes are
// 26 effects times 3.
TEST_F(PatchWriterTest, OnlyThe78SiteBytesChange) {
  Load(testing::RealisticPlan());
  for (EffectSetting& e : state.Effects) {
    // Stepping to the next of the four fields changes both offset bytes, and adding one changes
    // the level's low byte. A byte that kept its value would lower the count below.
    e.Field = (e.Field + 1) % 4;
    e.Level += 1;
  }
  ASSERT_TRUE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
  const QByteArray written = OnDisk();
  ASSERT_EQ(written.size(), original.size());
  int changed = 0;
  for (qsizetype i = 0; i < written.size(); ++i) changed += written[i] != original[i];
  EXPECT_EQ(changed, 78);
}

// Offsets start at 12 for land and grow by the layout's step: 12, 36, 60, 84 with 24 and 12, 40,
// 68, 96 with 28. Values that are no field, here 7 and -1, are encoded as land.
TEST_F(PatchWriterTest, EncodesFieldsInTheLayoutInForce) {
  const struct {
    ResearchField field;
    std::uint8_t byte24;
    std::uint8_t byte28;
  } cases[] = {{kLand, 0x0C, 0x0C},  {kNaval, 0x24, 0x28}, {kInfra, 0x3C, 0x44},
               {kTrade, 0x54, 0x60}, {7, 0x0C, 0x0C},      {-1, 0x0C, 0x0C}};
  EditState state24;
  state24.Layout24 = true;
  const EditState state28;
  for (const auto& c : cases) {
    EXPECT_EQ(OffsetFromField(state24, c.field), c.byte24) << c.field;
    EXPECT_EQ(OffsetFromField(state28, c.field), c.byte28) << c.field;
  }
}

// A level has one byte in the image, so higher bits are dropped: 300 is 256 + 44 and gives 0x2C,
// and -1 gives 0xFF. Case i uses effect i, so one encoding covers them all.
TEST_F(PatchWriterTest, WritesTheLowEightBitsOfEachLevel) {
  Load(ImagePlan{});
  const struct {
    std::int32_t level;
    std::uint8_t byte;
  } cases[] = {{0, 0x00},   {60, 0x3C},  {128, 0x80}, {255, 0xFF},
               {256, 0x00}, {300, 0x2C}, {-1, 0xFF},  {INT32_MIN, 0x00}};
  for (size_t i = 0; i < std::size(cases); ++i) state.Effects[i].Level = cases[i].level;
  EncodeSettings(state);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(SiteByte(state.Image, static_cast<int>(i), 12), cases[i].byte) << cases[i].level;
  }
}

TEST_F(PatchWriterTest, RewritesStrayOffsetAndAddBytes) {
  // Hides the fixture's plan of the same name; Load copies it there, which SiteByte relies on.
  ImagePlan plan;
  plan.sites[0].offset = 0x30;  // none of the seven: decodes as land
  plan.sites[1].offset = 0x44;
  // The field is taken from +3 alone: 0x44 makes this site infra although +6 says land, and
  // encoding then brings both bytes into line.
  plan.sites[1].add = 0x0C;     // +6 differs from +3
  plan.sites[2].offset = 0x3C;  // a 24-byte infra byte...
  plan.sites[3].offset = 0x24;  // ...in an image whose naval byte says 24
  Load(plan);
  EncodeSettings(state);
  EXPECT_EQ(SiteByte(state.Image, 0, 3), 0x0C);
  EXPECT_EQ(SiteByte(state.Image, 0, 6), 0x0C);
  EXPECT_EQ(SiteByte(state.Image, 1, 3), 0x3C);  // infra, rewritten in the 24-byte layout
  EXPECT_EQ(SiteByte(state.Image, 1, 6), 0x3C);
  EXPECT_EQ(SiteByte(state.Image, 2, 3), 0x3C);
}

// Infra and trade bytes also tell the layouts apart (0x3C and 0x54 against 0x44 and 0x60). The
// naval byte written for effect 2 must follow them: 0x24 or 0x28.
TEST_F(PatchWriterTest, ImageWithoutNavalBytesKeepsItsLayout) {
  for (const bool layout24 : {false, true}) {
    ImagePlan plan;
    plan.sites[0].offset = testing::OffsetByte(kInfra, layout24);
    plan.sites[1].offset = testing::OffsetByte(kTrade, layout24);
    Load(plan);
    state.Effects[2].Field = kNaval;
    ASSERT_TRUE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
    const QByteArray written = OnDisk();
    EXPECT_EQ(SiteByte(written, 0, 3), testing::OffsetByte(kInfra, layout24));
    EXPECT_EQ(SiteByte(written, 1, 6), testing::OffsetByte(kTrade, layout24));
    EXPECT_EQ(SiteByte(written, 2, 3), testing::OffsetByte(kNaval, layout24));
  }
}

TEST_F(PatchWriterTest, FailedWriteShowsBothMessagesAndAgainWritesTheSameBytes) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  Load(ImagePlan{});
  state.Effects[0].Level = 7;
  const QString p = testing::ShownPath(dir.path() + "/EU2.exe");
  {
    // Lives only in this block, so the second apply below runs without it.
    testing::SystemRecording system(dir.path());
    system.Refuse({testing::SystemFault::Call::kWrite, "EU2.exe", ENOSPC});
    ASSERT_FALSE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
  }
  EXPECT_EQ(recorder.messages, QStringList({"Error: Cannot write file: \"" + p + "\" !",
                                            "Error: EU2.exe write error!"}));
  EXPECT_EQ(OnDisk(), original);

  // The failed apply has already encoded the new level into the image in memory, while the file
  // still holds the old bytes. The retry must not take that difference for another program's
  // change.
  const QByteArray encoded = state.Image;
  ASSERT_TRUE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
  EXPECT_EQ(OnDisk(), encoded);
  EXPECT_EQ(SiteByte(OnDisk(), 0, 12), 7);
}

TEST_F(PatchWriterTest, WritesTheGameExecutableWhateverTheCaseOfItsName) {
  Load(ImagePlan{}, "eu2.EXE");
  state.Effects[0].Level = 9;
  ASSERT_TRUE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
  EXPECT_EQ(SiteByte(OnDisk("eu2.EXE"), 0, 12), 9);
  // A second file called EU2.exe, or a changed letter case, would show in this listing.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"eu2.EXE"});
}

// With every site on land nothing tells the layout: a naval, infra or trade
// offset byte would be a guess, so nothing is written; land still goes through.
TEST_F(PatchWriterTest, AnUnknownLayoutTakesLandOnly) {
  Load(ImagePlan{});
  ASSERT_FALSE(state.LayoutKnown);
  for (const ResearchField field : {kNaval, kInfra, kTrade}) {
    state.Effects[3].Field = field;
    // A recorder for each round, so that the exact comparison sees one apply's messages only.
    Recorder shown;
    EXPECT_FALSE(ApplySettings(state, ResolveGame(state.ExeDir), shown).Ok());
    EXPECT_EQ(shown.messages,
              QStringList{"Error: EU2.exe does not show which field-offset layout it uses: every "
                          "check site tests land. Only land can be written safely, so nothing "
                          "was written."});
    EXPECT_EQ(OnDisk(), original);
  }
  // The loop left this effect on trade, so the field has to go back to land. The assignment
  // replaces the whole setting, hence the scanned site position is passed on.
  state.Effects[3] = {kLand, 9, state.Effects[3].SitePos};
  ASSERT_TRUE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
  EXPECT_EQ(SiteByte(OnDisk(), 3, 12), 9);
}

// The window holds its image from start-up on; whatever changed the file
// since (another program's apply, a game update) must not be undone.
// A damaged or crafted game may hold a check site 11 bytes after the one
// before, whose first tested byte is then that site's level byte: the window
// writes nothing that changes it, and everything that leaves it.
TEST_F(PatchWriterTest, AWriteThatWouldOverwriteTheNextCheckSiteIsRefused) {
  ImagePlan overlapping = testing::RealisticPlan();
  overlapping.gaps[3] = 11;
  // This byte is both site 3's level and a byte by which the following site is found, so the level
  // has to be the value that site needs.
  overlapping.sites[3].level = 0x8B;
  Load(overlapping);
  ASSERT_EQ(state.Effects[3].Level, 0x8B);
  state.Effects[3].Level = 60;  // as the window's rules limit a land level
  EXPECT_FALSE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
  EXPECT_EQ(recorder.messages,
            QStringList{"Error: EU2.exe has check sites that overlap: these settings would "
                        "change a byte by which another check site is found, and then no check "
                        "site could be found again. Nothing was written."});
  EXPECT_EQ(OnDisk(), original);
  // Hidden entries are listed too, so a temporary file left by the refused write would be noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"EU2.exe"});

  recorder.messages.clear();
  // With the shared byte back at its old value only the field differs. Its bytes at +3 and +6 lie
  // before the overlap at +12, so the write goes through.
  state.Effects[3].Level = 0x8B;
  state.Effects[3].Field = kNaval;
  EXPECT_TRUE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_EQ(SiteByte(OnDisk(), 3, 3), testing::OffsetByte(kNaval, false));
  EXPECT_EQ(SiteByte(OnDisk(), 3, 12), 0x8B);
}

TEST_F(PatchWriterTest, AFileChangedSinceStartUpIsNotReplaced) {
  const std::int32_t site = SitePosition(ImagePlan{}, 2);
  const struct {
    const char* name;
    std::function<void(QByteArray&)> change;  // nullptr: the file is gone
  } cases[] = {
      {"a byte outside the sites", [](QByteArray& b) { b[100] = 'x'; }},
      {"a level byte", [site](QByteArray& b) { b[site + 12] = 44; }},
      {"a longer file", [](QByteArray& b) { b += 'x'; }},
      {"removed", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the unchanged file, which the case before has altered or removed.
    Load(ImagePlan{});
    QByteArray changed = original;
    if (c.change) {
      c.change(changed);
      ASSERT_TRUE(WriteFile(dir.path() + "/EU2.exe", changed));
    } else {
      ASSERT_TRUE(QFile::remove(dir.path() + "/EU2.exe"));
    }
    // A setting that differs from the image, so that a wrongly made write would show on disk.
    state.Effects[0].Level = 7;
    Recorder shown;
    EXPECT_FALSE(ApplySettings(state, ResolveGame(state.ExeDir), shown).Ok());
    EXPECT_EQ(shown.messages,
              QStringList{"Error: EU2.exe was changed by another program after this one read it, "
                          "so nothing was written. Start the program again to see the new "
                          "settings."});
    // A game that was removed must not be created anew from the image in memory.
    EXPECT_EQ(QFile::exists(dir.path() + "/EU2.exe"), c.change != nullptr);
    if (c.change) {
      EXPECT_EQ(OnDisk(), changed);
    }
  }
}

}  // namespace
}  // namespace orvandel
