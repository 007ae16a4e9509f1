// orvandel-cli where Windows differs: the command it offers to paste is
// quoted for the Windows console, and runs there as printed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "cli_fixture.h"

namespace orvandel::testing {
namespace {

TEST_F(CliTest, ApplyOfAFileWithoutKeysPointsToACheckThatRunsInTheConsole) {
  const struct {
    QString settings;  // relative to the game folder
    QString command;
  } cases[] = {
      {"plain.ksr", "orvandel-cli check plain.ksr"},
      {"no keys.ksr", "orvandel-cli check \"no keys.ksr\""},
      {"it's (1).ksr", "orvandel-cli check \"it's (1).ksr\""},
      {"-dash.ksr", "orvandel-cli check -- -dash.ksr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.toStdString());
    WriteSettings("AllowMerchants;land;1\nAllowShipyard;land;2\n", c.settings);
    const Result r = Run({"apply", "--", c.settings});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(QString::fromUtf8(r.out),
              c.settings + ": no settings key found; " + c.command +
                  " tells why\n0 effects changed; EU2.exe not written\n");

    // Pasted into the console, with the program named by its full path.
    ASSERT_TRUE(WriteFile(Path("pasted.cmd"),
                          ("@\"" + QDir::toNativeSeparators(Program()) + "\"" +
                           c.command.mid(QString("orvandel-cli").size()) + "\r\n")
                              .toUtf8()));
    QProcess console;
    console.setWorkingDirectory(game.path());
    console.start("cmd.exe", {"/c", "pasted.cmd"});
    const Result checked = Finish(console);
    EXPECT_EQ(checked.status, 1) << checked.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(checked.out).startsWith(c.settings + ": the file has LF"))
        << checked.out.toStdString();
  }
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));
}

}  // namespace
}  // namespace orvandel::testing
