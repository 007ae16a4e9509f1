// The window's "Save settings…": the file it writes and the names it refuses.
#include "app/save_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/game_image.h"
#include "core/effect_catalogue.h"
#include "image_builder.h"
#include "recorder.h"
#include "settings/settings_reader.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::ReadFile;
using testing::Recorder;
using testing::WriteFile;

class SaveSettingsTest : public ::testing::Test {
 protected:
  // The game and its backup get the same bytes, so one copy of them can later vouch for both
  // files. CheckAndScan works on state.Image and state.ImageSize, which is why these are set
  // first.
  void SetUp() override {
    const QByteArray image = BuildImage(testing::RealisticPlan());
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), image));
    ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), image));
    state.ExeDir = dir.path();
    state.Image = image;
    state.ImageSize = static_cast<std::int32_t>(image.size());
    ASSERT_TRUE(CheckAndScan(state, dir.path() + "/EU2.exe").IsDone());
  }
  QString Path(const QString& name) const { return dir.path() + "/" + name; }

  QTemporaryDir dir;
  EditState state;
  Recorder recorder;
};

TEST_F(SaveSettingsTest, TheSavedFileReadsBackAsTheWindowsSettingsAndReplacesAnOldOne) {
  // Field and level are replaced while the scanned site position is kept. Level 0 is among the
  // values, as it must survive the save like any other.
  state.Effects[0] = {kInfra, 7, state.Effects[0].SitePos};
  state.Effects[5] = {kNaval, 60, state.Effects[5].SitePos};
  state.Effects[9] = {kTrade, 0, state.Effects[9].SitePos};
  ASSERT_TRUE(WriteFile(Path("campaign.ksr"), "an older, longer file that must go entirely"));

  ASSERT_TRUE(
      SaveSettingsFile(state, ResolveGame(state.ExeDir), Path("campaign.ksr"), recorder).Ok());
  EXPECT_TRUE(recorder.messages.isEmpty());
  const QByteArray saved = ReadFile(Path("campaign.ksr"));
  EXPECT_TRUE(saved.startsWith("Research requirements of EU2.exe, saved by orvandel\r\n"));
  // One heading line and one line for each effect, the last of them ended by a line break too.
  EXPECT_EQ(saved.count("\r\n"), 1 + kEffectCount);

  // A fresh state, so the fields and levels compared below can only have come from the saved file.
  EditState readBack;
  ASSERT_TRUE(LoadSettings(readBack, Path("campaign.ksr"), recorder));
  for (int k = 0; k < kEffectCount; ++k) {
    EXPECT_EQ(readBack.Effects[k].Field, state.Effects[k].Field) << "effect " << k;
    EXPECT_EQ(readBack.Effects[k].Level, state.Effects[k].Level) << "effect " << k;
  }
  // No temporary file may stay behind, not even a hidden one. Sorting by QDir::Name heeds letter
  // case, which puts the capitals of EU2 before campaign.ksr.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"EU2.backup.exe", "EU2.exe", "campaign.ksr"}));
}

TEST_F(SaveSettingsTest, TheGameExecutableAndItsBackupAreRefusedInAnyLetterCase) {
  const QByteArray game = ReadFile(Path("EU2.exe"));
  struct Case {
    const char* name;
    const char* file;
    const char* what;
  };
  // The name is what the user gives, the file is how the message spells the one it stands for. A
  // name such as eu2.EXE is refused even where the file system would take it for a different file.
  const Case cases[] = {
      {"EU2.exe", "EU2.exe", "the game executable"},
      {"eu2.EXE", "EU2.exe", "the game executable"},
      {"EU2.backup.exe", "EU2.backup.exe", "the game's backup"},
      {"Eu2.Backup.Exe", "EU2.backup.exe", "the game's backup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all cases, and each must give exactly one message.
    recorder.messages.clear();
    EXPECT_FALSE(SaveSettingsFile(state, ResolveGame(state.ExeDir), Path(c.name), recorder).Ok());
    EXPECT_EQ(
        recorder.messages,
        QStringList{"Error: Settings are not saved as \"" + QDir::toNativeSeparators(Path(c.name)) +
                    "\": that name is " + c.what + " \"" + QDir::toNativeSeparators(Path(c.file)) +
                    "\". Choose another name."});
    EXPECT_EQ(ReadFile(Path("EU2.exe")), game);
    EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), game);
    // Where letter case tells files apart, a save under eu2.EXE would leave both files intact and
    // show only as a third one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  }
}

TEST_F(SaveSettingsTest, AFailedSaveNamesThePathAndTheReason) {
  // A folder that already has the name makes the save fail, as a file cannot take its place.
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.ksr"));
  EXPECT_FALSE(
      SaveSettingsFile(state, ResolveGame(state.ExeDir), Path("taken.ksr"), recorder).Ok());
  ASSERT_EQ(recorder.messages.size(), 1);
  // Only the start and the end of the message are fixed here; the reason between them is the
  // system's and its wording varies.
  const QString expected = "Error: Cannot save the settings to \"" +
                           QDir::toNativeSeparators(Path("taken.ksr")) + "\": ";
  EXPECT_TRUE(recorder.messages.front().startsWith(expected))
      << recorder.messages.front().toStdString();
  EXPECT_TRUE(recorder.messages.front().endsWith(". Nothing was saved."));
  EXPECT_TRUE(QFileInfo(Path("taken.ksr")).isDir());
}

}  // namespace
}  // namespace orvandel
