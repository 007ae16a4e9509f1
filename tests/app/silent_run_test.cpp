/*
 * Checks the run without a window: which argument selects it, and what RunSilentApply writes into
 * the game. The fixture keeps the game folder apart from the current directory, because
 * default.ksr is looked up in the latter while EU2.exe is found through state. A start-up fills
 * state first, the silent apply then works from it, and the tests judge the outcome by the bytes
 * in the file and the messages recorded.
 */
#include "app/silent_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/start_up.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::ReadFile;
using testing::Recorder;
using testing::WriteFile;

TEST(SilentRun, OnlyExactlyDashSSelectsIt) {
  EXPECT_TRUE(IsSilentSwitch("-s"));
  for (const QString other : {"-S", "/s", "-s ", " -s", "-sx", "\"-s\"", ""}) {
    EXPECT_FALSE(IsSilentSwitch(other)) << other.toStdString();
  }
}

// A game folder apart from the current directory, which holds "default.ksr".
class SilentRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plan = testing::RealisticPlan();
    ASSERT_TRUE(QDir(game.path()).mkdir("game"));
    exeDir = game.path() + "/game";
    ASSERT_TRUE(WriteFile(exeDir + "/EU2.exe", testing::BuildImage(plan)));
    ASSERT_TRUE(WriteFile(exeDir + "/EU2.backup.exe", "backup"));
    // The current directory belongs to the whole process, so it is kept here and put back in
    // TearDown, before the temporary folder is removed.
    previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(game.path()));
    ASSERT_TRUE(RunStartUp(state, exeDir, ResolveGame(exeDir), recorder).IsDone());
  }
  void TearDown() override { QDir::setCurrent(previous); }
  std::uint8_t WrittenByte(int k, int offset) const {
    // Read from the file each time, not from state. The cast is needed because char may be signed,
    // and a level of 200 would then come out as -56.
    return static_cast<std::uint8_t>(
        ReadFile(exeDir + "/EU2.exe")[testing::SitePosition(plan, k) + offset]);
  }

  QTemporaryDir game;
  QString exeDir, previous;
  testing::ImagePlan plan;
  EditState state;
  Recorder recorder;
};

TEST_F(SilentRunTest, AppliesDefaultKsrUnlimitedAndWithoutMessages) {
  ASSERT_TRUE(WriteFile("default.ksr", "x\r\nAllowArtillery;infra;200\r\nAllowBrewery;naval;300"));
  // A default.ksr beside the program is not the one read.
  ASSERT_TRUE(WriteFile(exeDir + "/default.ksr", "x\r\nAllowAssault;infra;1"));
  RunSilentApply(state, ResolveGame(state.ExeDir), recorder);
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_EQ(WrittenByte(0, 3), 0x44);
  EXPECT_EQ(WrittenByte(0, 12), 200);
  EXPECT_EQ(WrittenByte(25, 6), 0x28);
  // No limit is applied to the level; just its low byte is written: 300 - 256 = 44. The 200 above
  // fits a byte and stays as it is.
  EXPECT_EQ(WrittenByte(25, 12), 44);
  EXPECT_EQ(WrittenByte(1, 12), plan.sites[1].level);
}

TEST_F(SilentRunTest, WithoutDefaultKsrTheDecodedSettingsAreStillApplied) {
  // Changed in state only, so that finding a 3 in the file proves the apply went on after the
  // missing default.ksr was reported.
  state.Effects[4].Level = 3;
  RunSilentApply(state, ResolveGame(state.ExeDir), recorder);
  EXPECT_EQ(recorder.messages, QStringList{"Error: File default.ksr not found"});
  EXPECT_EQ(WrittenByte(4, 12), 3);
}

}  // namespace
}  // namespace orvandel
