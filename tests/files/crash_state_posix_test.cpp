// A first apply on a FAT drive, which has no hard links: the backup is put in
// place by a rename that must not replace, and its entry may reach the disk
// after the game's unless a folder sync stands between them.
#include <gtest/gtest.h>

#include <QDir>

#include "crash_states.h"
#include "fat_mount.h"
#include "files/copy.h"
#include "files/replace.h"
#include "image_builder.h"
#include "qt_printers.h"
#include "ui/window_text.h"

namespace orvandel {
namespace {

using testing::CrashState;
using testing::DiskStep;
using testing::EntryOrder;
using testing::Holds;
using testing::kAbsent;

TEST(CrashStateOnFat, AFirstApplyNeverLeavesAPatchedGameWithoutItsBackup) {
  testing::FatMount drive;
  if (!drive.Mounted()) GTEST_SKIP() << drive.SkipReason().toStdString();
  const QByteArray original = "the original game";
  const QByteArray patched = "the patched game!";
  ASSERT_TRUE(testing::WriteFile(drive.Path("EU2.exe"), original));

  std::vector<DiskStep> steps;
  {
    const testing::SystemRecording system(drive.Folder());
    const FolderLock lock(drive.Folder());
    const Status copied =
        CopyFileWithoutReplacing(drive.Path("EU2.exe"), drive.Path("EU2.backup.exe"), lock);
    ASSERT_TRUE(copied.IsDone()) << WindowText(copied).toStdString();
    const Status replaced = ReplaceFileContent(drive.Path("EU2.exe"), patched);
    ASSERT_TRUE(replaced.IsDone()) << WindowText(replaced).toStdString();
    steps = system.Steps();
  }
  // Renamed into place, as no link can be made here.
  const auto renamedBackup = [](const DiskStep& step) {
    return step.kind == DiskStep::Kind::kRenamed && step.to.endsWith("/EU2.backup.exe");
  };
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), renamedBackup));

  const testing::PowerCuts cuts({{"EU2.exe", original}}, steps);
  for (const EntryOrder order : {EntryOrder::kKept, EntryOrder::kAny}) {
    for (const CrashState& state : cuts.Anywhere(order)) {
      EXPECT_TRUE(Holds(state, "EU2.exe", {original}) || Holds(state, "EU2.backup.exe", {original}))
          << state.Describe().toStdString();
      EXPECT_TRUE(Holds(state, "EU2.exe", {original, patched}));
      EXPECT_TRUE(Holds(state, "EU2.backup.exe", {kAbsent, original}));
    }
    for (const CrashState& state : cuts.AfterLastStep(order)) {
      EXPECT_TRUE(Holds(state, "EU2.exe", {patched}));
      EXPECT_TRUE(Holds(state, "EU2.backup.exe", {original}));
    }
  }
}

}  // namespace
}  // namespace orvandel
