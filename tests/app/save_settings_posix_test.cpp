// "Save settings…" on a full disk, which only a POSIX mount makes here.
#include <gtest/gtest.h>

#include <QDir>

#include "app/game_image.h"
#include "app/save_settings.h"
#include "image_builder.h"
#include "recorder.h"
#include "tiny_tmpfs.h"

namespace orvandel {
namespace {

using testing::ReadFile;
using testing::Recorder;
using testing::TinyTmpfs;
using testing::WriteFile;

TEST(SaveSettingsOnAFullDisk, FailsWithTheSystemsReasonAndLeavesTheOldFileWhole) {
  const QTemporaryDir game;
  const QByteArray image = testing::BuildImage(testing::RealisticPlan());
  ASSERT_TRUE(WriteFile(game.path() + "/EU2.exe", image));
  Recorder recorder;
  // This state is filled by hand rather than by a start-up, so the image and its size must be set
  // before CheckAndScan looks for the sites in them.
  EditState state;
  state.ExeDir = game.path();
  state.Image = image;
  state.ImageSize = static_cast<std::int32_t>(image.size());
  ASSERT_TRUE(CheckAndScan(state, game.path() + "/EU2.exe").IsDone());

  const TinyTmpfs disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
  const QByteArray old = "My campaign\r\nAllowMerchants;naval;12\r\n";
  // The old file has to be written before Fill, which leaves no room for it or for a new one.
  ASSERT_TRUE(WriteFile(disk.Path("campaign.ksr"), old));
  ASSERT_TRUE(disk.Fill());

  EXPECT_FALSE(
      SaveSettingsFile(state, ResolveGame(state.ExeDir), disk.Path("campaign.ksr"), recorder).Ok());
  EXPECT_EQ(recorder.messages,
            QStringList{"Error: Cannot save the settings to \"" + disk.Path("campaign.ksr") +
                        "\": No space left on device. Nothing was saved."});
  EXPECT_EQ(ReadFile(disk.Path("campaign.ksr")), old);
  // Hidden files are listed too, so that a half-written temporary file left behind by the failed
  // save would show up beside the two expected names.
  EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"campaign.ksr", "filler"}));
}

}  // namespace
}  // namespace orvandel
