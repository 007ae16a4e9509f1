// What a power cut leaves of the game and its backup at any moment of the
// use cases that change them, as the system made their steps: a first apply,
// the window's first silent run, an apply and a restore.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/game_files.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "app/silent_run.h"
#include "app/start_up.h"
#include "crash_states.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::CrashState;
using testing::DiskStep;
using testing::EntryOrder;
using testing::FindState;
using testing::Holds;
using testing::kAbsent;
using testing::PowerCuts;
using testing::ReadFile;
using testing::Recorder;
using testing::WriteFile;

constexpr EntryOrder kOrders[] = {EntryOrder::kKept, EntryOrder::kAny};

class UseCaseCrashStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QByteArray merchants = "T\r\nAllowMerchants;infra;3\r\n";
    ASSERT_TRUE(WriteFile(settings.path() + "/merchants.ksr", merchants));
    ASSERT_TRUE(WriteFile(settings.path() + "/default.ksr", merchants));
  }
  QString Path(const QString& name) const { return game.path() + "/" + name; }

  // The game's files before, written to the folder; the use case's steps.
  struct Run {
    std::map<QString, QByteArray> before;
    std::vector<DiskStep> steps;
  };
  enum class UseCase { kApply, kRestore, kSilentRun };
  Run Record(const std::map<QString, QByteArray>& before, UseCase useCase) {
    for (const auto& [name, bytes] : before) EXPECT_TRUE(WriteFile(Path(name), bytes));
    const testing::SystemRecording system(game.path());
    Recorder reporter;
    const GameFiles files = ResolveGame(game.path());
    switch (useCase) {
      case UseCase::kApply:
        EXPECT_EQ(ApplySettingsFile(files, settings.path() + "/merchants.ksr", false, reporter)
                      .status()
                      .kind,
                  Status::Kind::kDone);
        break;
      case UseCase::kRestore:
        EXPECT_EQ(RestoreGame(files, reporter).kind, Status::Kind::kDone);
        break;
      case UseCase::kSilentRun: {
        // The window's start-up, then its silent run, from the settings' folder.
        const QString previous = QDir::currentPath();
        EXPECT_TRUE(QDir::setCurrent(settings.path()));
        EditState state;
        EXPECT_EQ(RunStartUp(state, game.path(), files, reporter).kind, Status::Kind::kDone);
        RunSilentApply(state, files, reporter);
        QDir::setCurrent(previous);
        break;
      }
    }
    EXPECT_TRUE(reporter.messages.filter("Error").isEmpty())
        << reporter.messages.join('\n').toStdString();
    return {before, system.Steps()};
  }

  QTemporaryDir game;
  QTemporaryDir settings;
  const QByteArray original = testing::BuildImage(testing::RealisticPlan());
};

// In every state the game holds its old or its new bytes and the backup is
// absent or the untouched original; once success is reported, the new game
// and the backup are both on the disk. Without its folder syncs, the same
// recording breaks that promise.
TEST_F(UseCaseCrashStateTest, EveryUseCaseLeavesTheOldOrNewGameAndTheOriginalBackup) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  using enum UseCase;
  const Run firstApply = Record({{"EU2.exe", original}}, kApply);
  const QByteArray patched = ReadFile(Path("EU2.exe"));
  ASSERT_NE(patched, original);
  ASSERT_TRUE(QFile::remove(Path("EU2.exe")));
  ASSERT_TRUE(QFile::remove(Path("EU2.backup.exe")));
  const Run firstSilentRun = Record({{"EU2.exe", original}}, kSilentRun);
  ASSERT_EQ(ReadFile(Path("EU2.exe")), patched);
  ASSERT_TRUE(QFile::remove(Path("EU2.exe")));
  const Run apply = Record({{"EU2.exe", original}, {"EU2.backup.exe", original}}, kApply);
  const Run restore = Record({{"EU2.exe", patched}, {"EU2.backup.exe", original}}, kRestore);
  ASSERT_EQ(ReadFile(Path("EU2.exe")), original);

  const struct {
    const char* what;
    const Run& run;
    QByteArray old, now;
    testing::Allowed backupBefore;
  } cases[] = {
      {"a first apply", firstApply, original, patched, kAbsent},
      {"the window's first silent run", firstSilentRun, original, patched, kAbsent},
      {"an apply", apply, original, patched, original},
      {"a restore", restore, patched, original, original},
  };
  for (const auto& c : cases) {
    const PowerCuts cuts(c.run.before, c.run.steps);
    for (const EntryOrder order : kOrders) {
      SCOPED_TRACE(std::string(c.what) +
                   (order == EntryOrder::kKept ? ", in order" : ", any order"));
      for (const CrashState& state : cuts.Anywhere(order)) {
        EXPECT_TRUE(Holds(state, "EU2.exe", {c.old, c.now}));
        EXPECT_TRUE(Holds(state, "EU2.backup.exe", {c.backupBefore, original}));
      }
      for (const CrashState& state : cuts.AfterLastStep(order)) {
        EXPECT_TRUE(Holds(state, "EU2.exe", {c.now}));
        EXPECT_TRUE(Holds(state, "EU2.backup.exe", {original}));
      }
      const PowerCuts unsynced(c.run.before,
                               testing::Without(c.run.steps, DiskStep::Kind::kFolderSynced));
      EXPECT_TRUE(FindState(unsynced.AfterLastStep(order), [&](const CrashState& state) {
        return !Holds(state, "EU2.exe", {c.now}) || !Holds(state, "EU2.backup.exe", {original});
      })) << "the folder syncs are what keep this use case's promise";
    }
  }
}

}  // namespace
}  // namespace orvandel
