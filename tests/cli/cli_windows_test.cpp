// orvandel-cli where Windows differs: the command it offers to paste is
// quoted for the Windows console, and runs there as printed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    EXPECT_EQ(QString::fromUtf8(r.out), c.settings + ": no settings key found; " + c.command +
                                            " tells why\n0 effects changed; EU2.exe not written\n");

    // Pasted into the console, with the program named by its full path.
    ASSERT_TRUE(
        WriteFile(Path("pasted.cmd"), ("@\"" + QDir::toNativeSeparators(Program()) + "\"" +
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

// Windows takes a name in any letter case: every spelling of the game's
// folder is one game, under one lock, whose own executable export refuses.
TEST_F(CliTest, EveryLetterCaseOfTheGameFolderIsOneGame) {
  ASSERT_TRUE(QDir(game.path()).mkdir("Game"));
  ASSERT_TRUE(WriteFile(Path("Game/EU2.exe"), original));
  const Result refused = Run({"export", "-g", Path("Game"), "-o", Path("GAME/eu2.EXE")});
  EXPECT_EQ(refused.status, 3) << refused.err.toStdString();
  EXPECT_EQ(ReadFile(Path("Game/EU2.exe")), original);

  EXPECT_EQ(
      Run({"apply", "-g", Path("GAME"), WriteSettings("T\r\nAllowMerchants;infra;6\r\n")}).status,
      0);
  EXPECT_EQ(Run({"apply", "-g", Path("game/eu2.exe"),
                 WriteSettings("T\r\nAllowArtillery;naval;9\r\n", "two.ksr")})
                .status,
            0);
  EXPECT_EQ(ReadFile(Path("Game/EU2.backup.exe")), original);
  EXPECT_EQ(QDir(Path("Game")).entryList(QDir::Files | QDir::Hidden),
            QStringList({"EU2.backup.exe", "EU2.exe"}));
  const Result shown = Run({"show", "-g", Path("gAmE"), "--format", "json"});
  ASSERT_EQ(shown.status, 0);
  const QJsonObject json = QJsonDocument::fromJson(shown.out).object();
  QStringList settings;
  for (const QJsonValue effect : json["effects"].toArray()) {
    const QJsonObject e = effect.toObject();
    if (e["key"] == "AllowMerchants" || e["key"] == "AllowArtillery") {
      settings << e["key"].toString() + " " + e["field"].toString();
    }
  }
  settings.sort();
  EXPECT_EQ(settings, QStringList({"AllowArtillery naval", "AllowMerchants infra"}));
}

// Everything the program prints is UTF-8, as the console is set to take it,
// whatever the system's ANSI code page: a game whose folder and name are
// outside ASCII shows alike in the table, in JSON, in an export's title and in
// messages.
TEST_F(CliTest, NamesOutsideAsciiArePrintedInUtf8Everywhere) {
  ASSERT_TRUE(QDir(game.path()).mkdir("Spiele Jörg"));
  const QString exe = Path("Spiele Jörg/Jörg.exe");
  ASSERT_TRUE(WriteFile(exe, original));
  const QString settings = WriteSettings("T\r\nAllowMerchants;land;3\r\n");

  Result r = Run({"show", "-g", exe});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.startsWith(("Game executable: " + exe + " (28-byte layout)\n").toUtf8()))
      << r.out.toStdString();
  r = Run({"show", "--format", "json", "-g", exe});
  EXPECT_EQ(QJsonDocument::fromJson(r.out).object()["game"].toString(), exe);
  r = Run({"export", "-g", exe});
  EXPECT_TRUE(r.out.startsWith(
      QString("Research requirements of Jörg.exe, exported by orvandel-cli\r\n").toUtf8()))
      << r.out.toStdString();
  ASSERT_EQ(Run({"export", "-g", exe, "-o", "exported.ksr"}).status, 0);
  EXPECT_EQ(ReadFile(Path("exported.ksr")), r.out);

  r = Run({"apply", "-g", exe, settings});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, QString("Original Jörg.exe is copied to Jörg.backup.exe\n"
                           "AllowMerchants: trade 7 -> land 3\n"
                           "1 effect changed in " +
                           exe + "\n")
                       .toUtf8());
  const QString missing = Path("Spiele Jörg/missing.ksr");
  r = Run({"apply", "-g", exe, missing});
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.err.startsWith(("orvandel-cli: cannot read " + missing + ":").toUtf8()))
      << r.err.toStdString();
}

// A game folder whose path is past the 260 characters of plain Windows calls:
// an export to the game, by any spelling, is refused as it is elsewhere, and
// one to another file there is written.
TEST_F(CliTest, ExportToTheGameInAFolderPast260CharactersIsRefused) {
  QString folder = Path("deep");
  while (folder.size() <= 300) folder += "/" + QString(60, QChar(u'd'));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString exe = folder + "/EU2.exe";
  ASSERT_TRUE(WriteFile(exe, original));
  ASSERT_TRUE(WriteFile(folder + "/EU2.backup.exe", original));

  const struct {
    QString output;
    QString what;  // the game file the message names
  } refused[] = {
      {exe, "the game executable "},
      {folder + "/eu2.EXE", "the game executable "},
      {folder + "/../" + QFileInfo(folder).fileName() + "/EU2.exe", "the game executable "},
      {QDir::toNativeSeparators(folder + "/EU2.backup.exe"), "the game's backup "},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.output.toStdString());
    const Result r = Run({"export", "-g", exe, "-o", c.output});
    EXPECT_EQ(r.status, 3);
    const QString err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.startsWith("orvandel-cli: will not write ")) << r.err.toStdString();
    EXPECT_TRUE(err.contains(": it is " + c.what)) << r.err.toStdString();
    EXPECT_TRUE(err.endsWith("; nothing written\n")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
  EXPECT_EQ(ReadFile(exe), original);
  EXPECT_EQ(ReadFile(folder + "/EU2.backup.exe"), original);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            QStringList({"EU2.backup.exe", "EU2.exe"}));

  const Result written = Run({"export", "-g", exe, "-o", folder + "/exported.ksr"});
  EXPECT_EQ(written.status, 0) << written.err.toStdString();
  EXPECT_EQ(ReadFile(folder + "/exported.ksr"), Run({"export", "-g", exe}).out);
}

}  // namespace
}  // namespace orvandel::testing
