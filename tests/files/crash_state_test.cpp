// What a power cut leaves of the game and its backup, at any moment of a
// write: worked out from the steps the system made, under file systems that
// keep folder entries in order and under those that do not.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "crash_states.h"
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
using testing::FileAfterCut;
using testing::FindState;
using testing::Holds;
using testing::kAbsent;
using testing::PowerCuts;
using testing::ReadFile;
using testing::WriteFile;

constexpr EntryOrder kOrders[] = {EntryOrder::kKept, EntryOrder::kAny};

std::string Named(EntryOrder order) {
  return order == EntryOrder::kKept ? "entries kept in order" : "entries in any order";
}

class CrashStateTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.path() + "/" + name; }

  // A first apply as the system sees it: the one-time backup, then the game
  // replaced.
  std::vector<DiskStep> RecordFirstApply() {
    const testing::SystemRecording system(dir.path());
    {
      const FolderLock lock(dir.path());
      const Status copied = CopyFileWithoutReplacing(Path("EU2.exe"), Path("EU2.backup.exe"), lock);
      EXPECT_TRUE(copied.IsDone()) << WindowText(copied).toStdString();
    }
    const Status replaced = ReplaceFileContent(Path("EU2.exe"), patched);
    EXPECT_TRUE(replaced.IsDone()) << WindowText(replaced).toStdString();
    EXPECT_EQ(ReadFile(Path("EU2.exe")), patched);
    EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"EU2.backup.exe", "EU2.exe"}));
    return system.Steps();
  }

  // The game patched while no backup of the original is there to restore it.
  static bool PatchedWithoutBackup(const CrashState& state, const QByteArray& original) {
    return !Holds(state, "EU2.exe", {original}) && !Holds(state, "EU2.backup.exe", {original});
  }

  QTemporaryDir dir;
  const QByteArray original = "the original game";
  const QByteArray patched = "the patched game!";
};

TEST_F(CrashStateTest, AReplaceLeavesTheOldOrTheNewFileAndOnlyTheNewOnceDone) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  // An existing file, and one the replace makes.
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "an existing file" : "a new file");
    const testing::Allowed before = existing ? testing::Allowed(original) : kAbsent;
    std::map<QString, QByteArray> initial;
    if (existing) {
      ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
      initial["EU2.exe"] = original;
    }
    std::vector<DiskStep> steps;
    {
      const testing::SystemRecording system(dir.path());
      const Status replaced = ReplaceFileContent(Path("EU2.exe"), patched);
      ASSERT_TRUE(replaced.IsDone()) << WindowText(replaced).toStdString();
      steps = system.Steps();
    }
    const PowerCuts cuts(initial, steps);
    for (const EntryOrder order : kOrders) {
      SCOPED_TRACE(Named(order));
      for (const CrashState& state : cuts.Anywhere(order)) {
        EXPECT_TRUE(Holds(state, "EU2.exe", {before, patched}));
      }
      for (const CrashState& state : cuts.AfterLastStep(order)) {
        EXPECT_TRUE(Holds(state, "EU2.exe", {patched}));
      }
    }
    ASSERT_TRUE(QFile::remove(Path("EU2.exe")));
  }
}

TEST_F(CrashStateTest, AFirstApplyNeverLeavesAPatchedGameWithoutItsBackup) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
  const PowerCuts cuts({{"EU2.exe", original}}, RecordFirstApply());
  for (const EntryOrder order : kOrders) {
    SCOPED_TRACE(Named(order));
    const std::vector<CrashState> states = cuts.Anywhere(order);
    for (const CrashState& state : states) {
      EXPECT_TRUE(Holds(state, "EU2.exe", {original, patched}));
      EXPECT_TRUE(Holds(state, "EU2.backup.exe", {kAbsent, original}));
    }
    const auto bad = [this](const CrashState& s) { return PatchedWithoutBackup(s, original); };
    const std::optional<CrashState> found = FindState(states, bad);
    EXPECT_FALSE(found) << found->Describe().toStdString();
    // Once success is reported, a power cut takes neither back.
    for (const CrashState& state : cuts.AfterLastStep(order)) {
      EXPECT_TRUE(Holds(state, "EU2.exe", {patched}));
      EXPECT_TRUE(Holds(state, "EU2.backup.exe", {original}));
    }
  }
}

// The harness itself: the same recording without the folder syncs, or without
// the file syncs, must show the states they guard against.
TEST_F(CrashStateTest, WithoutItsSyncsTheFirstApplyShowsTheStatesTheyPrevent) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
  const std::vector<DiskStep> recorded = RecordFirstApply();
  const std::map<QString, QByteArray> initial{{"EU2.exe", original}};
  const PowerCuts noFolderSyncs(initial, testing::Without(recorded, DiskStep::Kind::kFolderSynced));
  const auto bad = [this](const CrashState& s) { return PatchedWithoutBackup(s, original); };

  // In order, the backup's entry comes first; but a cut after success can
  // still bring back the old game.
  EXPECT_FALSE(FindState(noFolderSyncs.Anywhere(EntryOrder::kKept), bad));
  EXPECT_TRUE(FindState(noFolderSyncs.AfterLastStep(EntryOrder::kKept), [this](const auto& s) {
    return static_cast<bool>(Holds(s, "EU2.exe", {original}));
  }));
  // In any order, the replace can reach the disk without the backup.
  const std::optional<CrashState> found = FindState(noFolderSyncs.Anywhere(EntryOrder::kAny), bad);
  ASSERT_TRUE(found);
  EXPECT_TRUE(Holds(*found, "EU2.exe", {patched}));
  EXPECT_TRUE(Holds(*found, "EU2.backup.exe", {kAbsent}));

  // Data not synced is lost: the game, or the backup, could be garbage.
  const PowerCuts noFileSyncs(initial, testing::Without(recorded, DiskStep::Kind::kFileSynced));
  for (const QString name : {"EU2.exe", "EU2.backup.exe"}) {
    EXPECT_TRUE(FindState(noFileSyncs.AfterLastStep(EntryOrder::kKept), [&](const auto& s) {
      return s.files.contains(name) && s.files.at(name).damaged;
    })) << name.toStdString();
  }
}

// The recording is the system's own account: each step of a replace in the
// order the system made it, under the names the system gave.
TEST_F(CrashStateTest, TheRecordingHoldsEveryStepTheSystemMadeInOrder) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
  std::vector<DiskStep> steps;
  {
    const testing::SystemRecording system(dir.path());
    const Status replaced = ReplaceFileContent(Path("EU2.exe"), patched);
    ASSERT_TRUE(replaced.IsDone()) << WindowText(replaced).toStdString();
    steps = system.Steps();
  }
  using Kind = DiskStep::Kind;
  std::vector<Kind> kinds;
  for (const DiskStep& step : steps) kinds.push_back(step.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kCreated, Kind::kWritten, Kind::kFileSynced,
                                      Kind::kRenamed, Kind::kFolderSynced}));
  ASSERT_EQ(steps.size(), 5u);
  const QString folder = QFileInfo(dir.path()).canonicalFilePath();
  EXPECT_TRUE(steps[0].path.startsWith(folder + "/.EU2.exe.")) << steps[0].path.toStdString();
  EXPECT_EQ(steps[1].bytes, patched);
  EXPECT_EQ(steps[3].to, folder + "/EU2.exe");
  EXPECT_TRUE(steps[3].replacing);
  EXPECT_EQ(steps[4].path, folder);
}

// Every state of a replace, worked out by hand: the harness lists exactly these.
TEST(PowerCutsTest, AReplaceByHandGivesExactlyItsStates) {
  using Kind = DiskStep::Kind;
  const std::vector<DiskStep> steps{
      {Kind::kCreated, "/f/.a.1"},    {Kind::kWritten, "/f/.a.1", {}, 0, "new"},
      {Kind::kFileSynced, "/f/.a.1"}, {Kind::kRenamed, "/f/.a.1", "/f/a", 0, {}, true},
      {Kind::kFolderSynced, "/f"},
  };
  using Files = std::map<QString, FileAfterCut>;
  const FileAfterCut old{"old"};
  const std::set<Files> expected{
      {{"a", old}},
      {{"a", old}, {".a.1", {}}},
      {{"a", old}, {".a.1", {{}, true}}},
      {{"a", old}, {".a.1", {"new"}}},
      {{"a", {"new"}}},
  };
  const PowerCuts cuts({{"a", "old"}}, steps);
  for (const EntryOrder order : kOrders) {
    std::set<Files> listed;
    for (const CrashState& state : cuts.Anywhere(order)) listed.insert(state.files);
    EXPECT_EQ(listed, expected) << Named(order);
    const std::vector<CrashState> last = cuts.AfterLastStep(order);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].files, (Files{{"a", {"new"}}}));
  }
}

}  // namespace
}  // namespace orvandel
