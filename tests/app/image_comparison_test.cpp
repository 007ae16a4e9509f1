// Files that are only checked against a game's image (the game again before
// a replace, its backup) are compared chunk by chunk, never read whole; show
// scans the game from its first bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "app/game_files.h"
#include "app/game_image.h"
#include "files/chunked_file.h"
#include "files/whole_read.h"
#include "image/site_bytes.h"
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
using Kind = Status::Kind;

constexpr qint64 kChunk = kReadChunkSize;
// The bytes show keeps of a game: up to the level byte of a last site at
// 500,000 + 25 * 100.
constexpr qint64 kScanned = 502'513;

// What a routine gave, its failure told to `reporter` as the use cases tell
// theirs: the words a front end shows for it.
template <class T>
Result<T> Told(Result<T> result, Reporter& reporter) {
  if (!result.status().Ok()) reporter.Fail(result.status());
  return result;
}

QByteArray Flipped(QByteArray bytes, const std::vector<qint64>& positions) {
  for (const qint64 p : positions) bytes[p] = static_cast<char>(bytes[p] ^ 0x55);
  return bytes;
}

// A game of a little over 16 chunks, its last site as far on as a scan looks.
class ImageComparisonTest : public ::testing::Test {
 protected:
  ImageComparisonTest() {
    plan = testing::RealisticPlan(false, static_cast<std::int32_t>(16 * kChunk + 5));
    plan.firstSite = 500'000;
    plan.gaps.fill(100);
    game = BuildImage(plan);
  }
  QString Path(const QString& name) const { return dir.path() + "/" + name; }
  GameFiles Files() const { return ResolveGame(dir.path()); }
  EditState Opened() {
    Recorder opening;
    Result<EditState> state = Told(OpenGameImage(Path("EU2.exe")), opening);
    EXPECT_TRUE(state) << opening.messages.join('\n').toStdString();
    return state ? std::move(*state) : EditState{};
  }

  ImagePlan plan;
  QByteArray game;
  QTemporaryDir dir;
  Recorder recorder;
};

TEST_F(ImageComparisonTest, ShowScansFromTheFirstBytesWhatAWholeReadScans) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), game));
  const EditState whole = Opened();
  Result<GameOnDisk> onDisk = Told(ScanGameOnDisk(Path("EU2.exe")), recorder);
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->size, game.size());
  EXPECT_EQ(onDisk->state.Image.size(), kScanned);
  EXPECT_EQ(onDisk->state.Effects, whole.Effects);
  EXPECT_EQ(onDisk->state.Effects[25].SitePos, 502'500);
  EXPECT_EQ(onDisk->state.SiteBytesAsRead, whole.SiteBytesAsRead);
  EXPECT_EQ(onDisk->state.LayoutKnown, whole.LayoutKnown);
  EXPECT_EQ(onDisk->state.Layout24, whole.Layout24);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(ImageComparisonTest, ShowFailsWithTheMessagesOfAWholeRead) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("folder/EU2.exe"));
  ASSERT_TRUE(WriteFile(Path("small.exe"), QByteArray(999'999, 'x')));
  ASSERT_TRUE(WriteFile(Path("foreign.exe"), QByteArray(1'100'000, 'x')));
  for (const QString name : {"missing.exe", "folder/EU2.exe", "small.exe", "foreign.exe"}) {
    SCOPED_TRACE(name.toStdString());
    Recorder whole;
    EXPECT_FALSE(Told(OpenGameImage(Path(name)), whole));
    ASSERT_EQ(whole.messages.size(), 1);
    Recorder shown;
    EXPECT_FALSE(Told(ScanGameOnDisk(Path(name)), shown));
    EXPECT_EQ(shown.messages, whole.messages);
  }
}

// Differences on both sides of each chunk end, and of the end of the game's
// first bytes that show keeps, count once each.
TEST_F(ImageComparisonTest, ABackupIsJudgedAcrossChunkEndsAsAWhole) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), game));
  const EditState state = Opened();
  const struct {
    const char* name;
    std::vector<qint64> changed;
    QString reason;  // empty: a copy
  } cases[] = {
      {"a copy", {}, {}},
      {"site bytes only, one of them the last byte show keeps",
       {SitePosition(plan, 0) + 3, SitePosition(plan, 25) + 12},
       {}},
      {"at chunk ends",
       {kChunk - 1, kChunk, kScanned - 2, kScanned, 8 * kChunk - 1, 8 * kChunk, 16 * kChunk + 4},
       "7 bytes differ outside the check sites"},
      {"the first and last byte", {0, 16 * kChunk + 4}, "2 bytes differ outside the check sites"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray backup = Flipped(game, c.changed);
    ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), backup));

    const BackupView inMemory = ExamineBackup(state, Files());
    Result<GameOnDisk> onDisk = Told(ScanGameOnDisk(Path("EU2.exe")), recorder);
    ASSERT_TRUE(onDisk);
    const Result<BackupView> fromDisk = Told(ExamineBackup(*onDisk, Files()), recorder);
    ASSERT_TRUE(fromDisk);
    for (const BackupView* view : {&inMemory, &*fromDisk}) {
      if (c.reason.isEmpty()) {
        const Result<EditState> scanned = Told(OpenGameImage(Path("EU2.backup.exe")), recorder);
        ASSERT_TRUE(scanned);
        EXPECT_EQ(view->problem.kind, Kind::kDone);
        ASSERT_TRUE(view->original);
        EXPECT_EQ(view->original->SiteBytesAsRead, SiteBytes(state, backup));
        EXPECT_EQ(view->original->Effects, scanned->Effects);
        EXPECT_EQ(view->original->Layout24, scanned->Layout24);
      } else {
        ASSERT_EQ(view->problem.kind, Kind::kBackupNoCopy);
        EXPECT_EQ(view->problem.reason, c.reason);
        EXPECT_FALSE(view->original);
      }
    }
  }
  EXPECT_TRUE(recorder.messages.isEmpty());
}

// The file checked before a replace: held as read only where every byte is,
// of any other size at once, and a read that fails says so as a whole read
// of the file would.
TEST_F(ImageComparisonTest, AFileHoldsTheImageOnlyWhereEveryByteIsAsRead) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), game));
  const EditState state = Opened();
  const qint64 level = SitePosition(plan, 7) + 12;
  const struct {
    const char* name;
    QByteArray bytes;
    bool sameSize;
    qint64 differences;
    bool holds;
  } cases[] = {
      {"as read", game, true, 0, true},
      {"a level byte", Flipped(game, {level}), true, 0, false},
      {"a byte at a chunk end", Flipped(game, {kChunk}), true, 1, false},
      {"a byte longer", game + 'x', false, 0, false},
      {"a byte shorter", game.first(game.size() - 1), false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), c.bytes));
    const Result<ImageComparison> compared =
        Told(CompareWithImage(state, Path("EU2.exe")), recorder);
    ASSERT_TRUE(compared);
    EXPECT_EQ(compared->sameSize, c.sameSize);
    EXPECT_EQ(compared->differences, c.differences);
    EXPECT_EQ(HoldsImageAsRead(state, *compared), c.holds);
  }
  EXPECT_TRUE(recorder.messages.isEmpty());

  ASSERT_TRUE(WriteFile(Path("EU2.exe"), game));
  if (!testing::SystemRecording::Available()) return;
  using Call = testing::SystemFault::Call;
  for (const testing::SystemFault& fault :
       {testing::SystemFault{Call::kOpenToRead, "EU2.exe", EACCES},
        testing::SystemFault{Call::kRead, "EU2.exe"}}) {
    // Once for the whole read, once for the comparison.
    testing::SystemRecording system(dir.path());
    system.Refuse(fault);
    system.Refuse(fault);
    Recorder whole;
    EXPECT_FALSE(Told(ReadWholeFile(Path("EU2.exe")), whole));
    Recorder compared;
    EXPECT_FALSE(Told(CompareWithImage(state, Path("EU2.exe")), compared));
    EXPECT_TRUE(system.AllRefused());
    EXPECT_EQ(compared.messages, whole.messages);
    EXPECT_EQ(compared.messages.size(), 1);
  }
}

// Show reads the rest of the game in step with the backup: a game cut short
// meanwhile is the game's read failure, not a fault of the backup.
TEST_F(ImageComparisonTest, AGameCutShortWhileShownFailsAsItsOwnRead) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), game));
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), game));
  Result<GameOnDisk> onDisk = Told(ScanGameOnDisk(Path("EU2.exe")), recorder);
  ASSERT_TRUE(onDisk);
  ASSERT_TRUE(QFile::resize(Path("EU2.exe"), 600'000));
  EXPECT_FALSE(Told(ExamineBackup(*onDisk, Files()), recorder));
  EXPECT_EQ(recorder.messages, QStringList{"Error: Cannot read whole content of file: \"" +
                                           testing::ShownPath(Path("EU2.exe")) + "\" !"});
}

}  // namespace
}  // namespace orvandel
