// The game folder's lock beside people and other programs: nothing is told
// while it is held (a message box waits for a person, a full pipe for its
// reader, and no other program may wait for either), and a lock another
// program holds is waited for up to a limit, then given up with nothing changed.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>

#include "app/apply.h"
#include "app/game_image.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "app/start_up.h"
#include "files/folder_lock.h"
#include "image_builder.h"
#include "recorder.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using namespace std::chrono_literals;
using testing::BuildImage;
using testing::ReadFile;
using testing::Recorder;
using testing::SystemFault;
using testing::SystemRecording;
using testing::WriteFile;
using Call = SystemFault::Call;
using Kind = Status::Kind;

const QString kBusy =
    "Error: EU2.exe is being changed by another program, which did not finish while this one "
    "waited, so nothing was written. Try again when it is done.";
const QString kApplyFailed = "Error: EU2.exe write error!";

LockWait WaitUpTo(std::chrono::milliseconds limit) {
  LockWait wait;
  wait.limit = limit;
  return wait;
}

// Records every message, and each one told while the game folder could not
// be locked by another program.
class LockProbe : public Recorder {
 public:
  explicit LockProbe(QString folder) : folder_(std::move(folder)) {}
  void Error(const QString& text) override {
    Probe(text);
    Recorder::Error(text);
  }
  void Information(const QString& text) override {
    Probe(text);
    Recorder::Information(text);
  }
  QStringList toldUnderLock;

 private:
  void Probe(const QString& text) {
    const FolderLock lock(folder_, WaitUpTo(0ms));
    if (!lock.Held()) toldUnderLock << text;
  }
  QString folder_;
};

// A game folder holding a generated EU2.exe.
struct GameFolder {
  GameFolder() {
    EXPECT_TRUE(WriteFile(Exe(), original));
    files = ResolveGame(dir.path());
  }
  QString Exe() const { return dir.path() + "/EU2.exe"; }
  QStringList Names() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  // The game as the window's start-up leaves it.
  EditState Loaded() const {
    EditState state;
    state.ExeDir = dir.path();
    state.Image = original;
    state.ImageSize = static_cast<std::int32_t>(original.size());
    EXPECT_EQ(CheckAndScan(state, Exe()).kind, Kind::kDone);
    return state;
  }

  QTemporaryDir dir;
  QByteArray original = BuildImage(testing::RealisticPlan());
  GameFiles files;
};

TEST(GameLockTest, EveryUseCaseTellsWhatItMetUnderTheLockOnlyOnceItIsLetGo) {
  const struct {
    const char* what;
    std::optional<SystemFault> fault;  // refused by the system, where it can be
    std::function<void(GameFolder&, Reporter&)> run;
    // %1, %2: the game executable and its backup as the window shows them;
    // %3: the backup's true path.
    QStringList messages;
  } cases[] = {
      {"the window's apply, whose write fails",
       SystemFault{Call::kWrite, "EU2.exe", ENOSPC},
       [](GameFolder& game, Reporter& reporter) {
         EditState state = game.Loaded();
         EXPECT_EQ(ApplySettings(state, game.files, reporter).kind, Kind::kCannotWrite);
       },
       {"Error: Cannot write file: \"%1\" !", kApplyFailed}},
      {"the start-up, whose backup fails",
       SystemFault{Call::kWrite, "EU2.backup.exe", ENOSPC},
       [](GameFolder& game, Reporter& reporter) {
         EditState state;
         EXPECT_EQ(RunStartUp(state, game.dir.path(), game.files, reporter).kind,
                   Kind::kBackupNotMade);
       },
       {"Information: Original EU2.exe is copied to EU2.backup.exe",
        "Error: Cannot create backup file: \"%2\" !"}},
      {"a settings file applied to a game too small",
       {},
       [](GameFolder& game, Reporter& reporter) {
         ASSERT_TRUE(WriteFile(game.Exe(), "tiny"));
         ASSERT_TRUE(WriteFile(game.dir.path() + "/my.ksr", "T\r\nAllowMerchants;infra;6\r\n"));
         const Result<SettingsFileOutcome> applied =
             ApplySettingsFile(game.files, game.dir.path() + "/my.ksr", false, reporter);
         EXPECT_EQ(applied.status().kind, Kind::kTooSmall);
       },
       {"Error: EU2.exe does not match!"}},
      {"a restore without a backup",
       {},
       [](GameFolder& game, Reporter& reporter) {
         EXPECT_EQ(RestoreGame(game.files, reporter).kind, Kind::kMissing);
       },
       // Told as the window's restore tells it: a restore's words, whoever asked.
       {"Error: EU2.exe was not restored and is unchanged: cannot read \"%3\": No such file or "
        "directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fault && !SystemRecording::Available()) continue;
    GameFolder game;
    LockProbe probe(game.dir.path());
    {
      SystemRecording system(game.dir.path());
      if (c.fault) system.Refuse(*c.fault);
      c.run(game, probe);
      EXPECT_TRUE(!c.fault || system.AllRefused());
    }
    QStringList expected;
    for (const QString& m : c.messages) {
      expected << QString(m)
                      .replace("%1", testing::ShownPath(game.Exe()))
                      .replace("%2", testing::ShownPath(game.dir.path() + "/EU2.backup.exe"))
                      .replace("%3", QDir::toNativeSeparators(game.dir.path() + "/EU2.backup.exe"));
    }
    EXPECT_EQ(probe.messages, expected);
    EXPECT_EQ(probe.toldUnderLock, QStringList());
  }
}

TEST(GameLockTest, ApplyGivesUpOnAGameAnotherProgramKeepsLockedAndChangesNothing) {
  GameFolder game;
  EditState state = game.Loaded();
  state.Effects[21].Level += 1;
  std::optional<FolderLock> other(std::in_place, game.dir.path());
  ASSERT_TRUE(other->Held());
  // Taken while locked: on Windows the lock is a file of its own.
  const QStringList names = game.Names();

  Recorder recorder;
  LockWait wait = WaitUpTo(200ms);
  EXPECT_EQ(ApplySettings(state, game.files, recorder, wait).kind, Kind::kGameBusy);
  EXPECT_EQ(recorder.messages, QStringList({kBusy, kApplyFailed}));
  EXPECT_EQ(ReadFile(game.Exe()), game.original);
  EXPECT_EQ(game.Names(), names);

  // Past a second the window shows a busy cursor, and takes it away before
  // any message.
  recorder.messages.clear();
  wait.limit = 2'000ms;
  wait.onWaiting = [&] { recorder.messages << "busy cursor"; };
  wait.onWaited = [&] { recorder.messages << "normal cursor"; };
  EXPECT_EQ(ApplySettings(state, game.files, recorder, wait).kind, Kind::kGameBusy);
  EXPECT_EQ(recorder.messages, QStringList({"busy cursor", "normal cursor", kBusy, kApplyFailed}));
  EXPECT_EQ(ReadFile(game.Exe()), game.original);

  // A lock let go during the wait is taken, and the apply goes through.
  recorder.messages.clear();
  wait.onWaiting = [&] {
    recorder.messages << "busy cursor";
    other.reset();
  };
  EXPECT_EQ(ApplySettings(state, game.files, recorder, wait).kind, Kind::kDone);
  EXPECT_EQ(recorder.messages, QStringList({"busy cursor", "normal cursor"}));
  EXPECT_NE(ReadFile(game.Exe()), game.original);
}

// Once the game is renamed in place, a folder sync that fails leaves it
// changed: said as such, never followed by "unchanged" or a success, and
// told apart by the outcome. The backup's own failed sync leaves the backup
// there, said so, and the game as it was.
TEST(GameLockTest, AChangeNotConfirmedOnTheDiskIsToldAsMade) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  const QString kUnconfirmed =
      "Error: EU2.exe is changed, but the system did not confirm that the change is on the "
      "disk: Input/output error";
  const auto applyFile = [](GameFolder& game, Reporter& reporter) {
    EXPECT_TRUE(WriteFile(game.dir.path() + "/my.ksr", "T\r\nAllowMerchants;infra;6\r\n"));
    return ApplySettingsFile(game.files, game.dir.path() + "/my.ksr", false, reporter).status();
  };
  const struct {
    const char* what;
    bool backupFirst;  // a backup there already
    std::function<Status(GameFolder&, Reporter&)> run;
    QStringList messages;  // %1: the backup's true path
    bool changed;
  } cases[] = {
      {"the window's apply",
       false,
       [](GameFolder& game, Reporter& reporter) {
         EditState state = game.Loaded();
         state.Effects[21].Level += 1;
         return ApplySettings(state, game.files, reporter);
       },
       {kUnconfirmed},
       true},
      {"a settings file's apply that makes the backup",
       false,
       applyFile,
       {"Error: The backup \"%1\" is made, but the system did not confirm that it is on the "
        "disk: Input/output error. Nothing else was written."},
       false},
      {"a settings file's apply with a backup there", true, applyFile, {kUnconfirmed}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    const QString backup = game.dir.path() + "/EU2.backup.exe";
    if (c.backupFirst) {
      ASSERT_TRUE(WriteFile(backup, game.original));
    }
    Recorder recorder;
    Status outcome;
    {
      SystemRecording system(game.dir.path());
      system.Refuse({Call::kSyncFolder});
      outcome = c.run(game, recorder);
    }
    EXPECT_EQ(outcome.kind, c.changed ? Kind::kChangedUnconfirmed : Kind::kBackupUnconfirmed);
    QStringList expected;
    for (const QString& m : c.messages) {
      expected << QString(m).replace("%1", QDir::toNativeSeparators(backup));
    }
    EXPECT_EQ(recorder.messages, expected);
    EXPECT_EQ(ReadFile(game.Exe()) != game.original, c.changed);
    // The window's apply makes no backup; a settings file's apply does first.
    if (c.backupFirst || c.messages.front().contains("backup")) {
      EXPECT_EQ(ReadFile(backup), game.original);
    }
  }

  // A restore made but not confirmed: the game holds the backup's bytes.
  GameFolder game;
  ASSERT_TRUE(WriteFile(game.dir.path() + "/EU2.backup.exe", game.original));
  EditState state = game.Loaded();
  state.Effects[21].Level += 1;
  Recorder recorder;
  ASSERT_EQ(ApplySettings(state, game.files, recorder).kind, Kind::kDone);
  SystemRecording system(game.dir.path());
  system.Refuse({Call::kSyncFolder});
  EXPECT_EQ(RestoreGame(game.files, recorder).kind, Kind::kChangedUnconfirmed);
  EXPECT_EQ(recorder.messages, QStringList{kUnconfirmed});
  EXPECT_EQ(ReadFile(game.Exe()), game.original);
}

}  // namespace
}  // namespace orvandel
