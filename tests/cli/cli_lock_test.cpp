// orvandel-cli beside another program that is changing the game: it waits for
// it up to --wait SECONDS, says so after about a second, and gives up with
// exit status 4 and nothing changed.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <optional>

#include "cli_fixture.h"
#include "files/folder_lock.h"

namespace orvandel::testing {
namespace {

const QByteArray kWaiting = "orvandel-cli: waiting for another program that is changing EU2.exe\n";

// A game with a backup that restore would put back: a copy of it whose
// merchants need infra 3.
class CliLockTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_TRUE(
        WriteFile(Path("EU2.backup.exe"), BuildImage(WithSite(plan, kMerchants, kInfra, 3))));
  }
  QByteArray GaveUp(const QString& seconds) const {
    return ("orvandel-cli: gave up waiting for another program that is changing " +
            Path("EU2.exe") + " (waited " + seconds + " s for it); nothing written\n")
        .toLocal8Bit();
  }
  // Standard error of a running program, read until it holds `text`.
  static QByteArray ErrorUntil(QProcess& process, const QByteArray& text) {
    process.setReadChannel(QProcess::StandardError);
    process.waitForStarted(kRunLimitMs);
    QByteArray err;
    const QDeadlineTimer deadline(kRunLimitMs);
    while (!err.contains(text) && !deadline.hasExpired() && process.state() == QProcess::Running) {
      process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
      err += process.readAllStandardError();
    }
    return err;
  }
};

TEST_F(CliLockTest, AGameAnotherProgramKeepsLockedIsGivenUpWithNothingChanged) {
  const QString settings = WriteSettings("T\r\nAllowMerchants;land;1\r\n");
  const QByteArray backup = ReadFile(Path("EU2.backup.exe"));
  MarkUnwritten(Path("EU2.exe"));
  MarkUnwritten(Path("EU2.backup.exe"));
  const FolderLock other(game.path());
  ASSERT_TRUE(other.Held());
  // Taken while locked: on Windows the lock is a file of its own.
  const QStringList files = Files();

  const struct {
    QStringList arguments;
    QByteArray err;
  } cases[] = {
      // At once: not even the waiting line.
      {{"apply", "--wait", "0", settings}, GaveUp("0")},
      {{"restore", "--wait", "0"}, GaveUp("0")},
      {{"apply", "--wait=1.5", settings}, kWaiting + GaveUp("1.5")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
    EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), backup);
    EXPECT_FALSE(WrittenSinceMarked(Path("EU2.exe")));
    EXPECT_FALSE(WrittenSinceMarked(Path("EU2.backup.exe")));
    EXPECT_EQ(Files(), files);
  }
}

TEST_F(CliLockTest, AnApplyWaitsForTheOtherProgramAndThenGoesThrough) {
  const QString settings = WriteSettings("T\r\nAllowMerchants;land;1\r\n");
  std::optional<FolderLock> other(std::in_place, game.path());
  ASSERT_TRUE(other->Held());
  const auto apply = Start({"apply", settings}, game.path());
  const QByteArray err = ErrorUntil(*apply, kWaiting);
  EXPECT_EQ(err, kWaiting);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);

  other.reset();
  const Result r = Finish(*apply);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(QString::fromLocal8Bit(r.out),
            "AllowMerchants: trade 7 -> land 1\n1 effect changed in " + Path("EU2.exe") + "\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(plan, kMerchants, kLand, 1)));
}

}  // namespace
}  // namespace orvandel::testing
