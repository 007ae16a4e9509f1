// The built orvandel-cli, started as a terminal or a script starts it, on
// generated game folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "cli_fixture.h"
#include "core/edit_state.h"
#include "core/effect_catalogue.h"
#include "image_builder.h"
#include "qt_printers.h"
#include "settings/settings_reader.h"
#include "tiny_tmpfs.h"

namespace orvandel::testing {
namespace {

// Limits the size of every file the program writes, as `ulimit -f` does.
Preparation LimitFileSize(rlim_t bytes) {
  return [bytes](QProcess& process) {
    process.setChildProcessModifier([bytes] {
      const rlimit limit{bytes, bytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
  };
}

void OutputTo(QProcess& process, const QString& file) { process.setStandardOutputFile(file); }

TEST_F(CliTest, UsageErrorsExitWithTwoAndAShortUsage) {
  const QString settings = WriteSettings("T\r\n");
  const struct {
    QStringList arguments;
    const char* error;
  } cases[] = {
      {{}, "orvandel-cli: no command given\n"},
      {{"frobnicate"}, "orvandel-cli: unknown command 'frobnicate'\n"},
      {{"show", "--colour"}, "orvandel-cli: Unknown option 'colour'.\n"},
      {{"show", "--format", "xml"}, "orvandel-cli: unknown format 'xml': use table, ksr or json\n"},
      {{"show", "extra"}, "orvandel-cli: unexpected argument 'extra'\n"},
      {{"apply"}, "orvandel-cli: apply needs a SETTINGS file\n"},
      {{"apply", settings, settings}, "orvandel-cli: apply takes one SETTINGS file\n"},
      {{"check"}, "orvandel-cli: check needs a SETTINGS file\n"},
      {{"export", "-o"}, "orvandel-cli: Missing value after '-o'.\n"},
      {{"help", "frobnicate"}, "orvandel-cli: unknown command 'frobnicate'\n"},
      {{"help", "show", "apply"}, "orvandel-cli: help takes one COMMAND\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.startsWith(c.error)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Usage: orvandel-cli")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));
}

TEST_F(CliTest, HelpListsEveryCommandAndVersionNamesTheProgram) {
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"show", "export", "apply", "check", "restore"}) {
    EXPECT_TRUE(help.out.contains(QByteArray("\n  ") + command + " ")) << command;
  }
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "orvandel-cli 1.2\n");
  const Result applyHelp = Run({"apply", "--help"});
  EXPECT_EQ(applyHelp.status, 0);
  EXPECT_TRUE(applyHelp.out.startsWith("Usage: orvandel-cli apply [-g GAME] [--dry-run] SETTINGS"));
  EXPECT_TRUE(applyHelp.out.contains("--dry-run"));

  // help COMMAND is COMMAND --help, as in other tools; help alone the general help.
  EXPECT_EQ(Run({"help"}).out, help.out);
  for (const char* command : {"show", "export", "apply", "check", "restore"}) {
    SCOPED_TRACE(command);
    const Result named = Run({"help", command});
    EXPECT_EQ(named.status, 0);
    EXPECT_TRUE(named.err.isEmpty());
    EXPECT_EQ(named.out, Run({command, "--help"}).out);
    EXPECT_TRUE(named.out.startsWith(QByteArray("Usage: orvandel-cli ") + command));
  }
}

// Values joined to their options, as other tools take them, mean what they
// mean as the next word.
TEST_F(CliTest, OptionValuesMayBeJoinedToTheirOptions) {
  QTemporaryDir elsewhere;
  const auto runElsewhere = [&](const QStringList& arguments) {
    const auto process = Start(arguments, elsewhere.path());
    return Finish(*process);
  };
  const Result table = runElsewhere({"show", "-g", game.path()});
  ASSERT_EQ(table.status, 0);
  const Result json = runElsewhere({"show", "-g", game.path(), "--format", "json"});
  ASSERT_EQ(json.status, 0);
  const struct {
    QStringList arguments;
    const QByteArray& out;
  } shown[] = {
      {{"show", "-g" + game.path()}, table.out},
      {{"show", "--game=" + game.path()}, table.out},
      {{"show", "--game", game.path()}, table.out},
      {{"show", "--game=" + game.path(), "--format=json"}, json.out},
  };
  for (const auto& c : shown) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Result r = runElsewhere(c.arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(r.out, c.out);
  }

  const QByteArray exported = Run({"export"}).out;
  for (const QString option : {"-o", "--output="}) {
    SCOPED_TRACE(option.toStdString());
    const QString output = elsewhere.path() + "/joined" + QString::number(option.size()) + ".ksr";
    const Result r = runElsewhere({"export", "-g" + game.path(), option + output});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(output), exported);
  }
}

TEST_F(CliTest, InputsThatCannotBeUsedExitWithThreeAndChangeNothing) {
  QTemporaryDir other;
  ASSERT_TRUE(WriteFile(other.path() + "/small/EU2.exe", QByteArray(999'999, 'x')) ||
              (QDir(other.path()).mkpath("small") &&
               WriteFile(other.path() + "/small/EU2.exe", QByteArray(999'999, 'x'))));
  ASSERT_TRUE(QDir(other.path()).mkpath("foreign"));
  ASSERT_TRUE(WriteFile(other.path() + "/foreign/EU2.exe", QByteArray(1'000'000, 'x')));
  ASSERT_TRUE(QDir(other.path()).mkpath("empty"));
  const QString settings = WriteSettings("T\r\nAllowMerchants;land;1\r\n");
  const struct {
    QStringList arguments;
    QString error;
  } cases[] = {
      {{"show", "-g", other.path() + "/empty"},
       "orvandel-cli: cannot read " + other.path() + "/empty/EU2.exe: No such file or directory\n"},
      {{"export", "-g", other.path() + "/small"},
       "orvandel-cli: " + other.path() +
           "/small/EU2.exe is no supported game executable: 999999 bytes, at least 1000000 "
           "expected\n"},
      {{"apply", "-g", other.path() + "/foreign", settings},
       "orvandel-cli: " + other.path() +
           "/foreign/EU2.exe is no supported game executable: its check sites were not found "
           "(version 1.05 or later is needed)\n"},
      {{"apply", "missing.ksr"},
       "orvandel-cli: cannot read missing.ksr: No such file or directory\n"},
      {{"check", "missing.ksr"},
       "orvandel-cli: cannot read missing.ksr: No such file or directory\n"},
      {{"restore"},
       "orvandel-cli: cannot read " + game.path() + "/EU2.backup.exe: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(QString::fromLocal8Bit(r.err), c.error);
    EXPECT_TRUE(r.out.isEmpty());
  }
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(ReadFile(other.path() + "/foreign/EU2.exe"), QByteArray(1'000'000, 'x'));
  EXPECT_EQ(QDir(game.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"EU2.exe", "my.ksr"}));
}

TEST_F(CliTest, ShowTableNamesTheGameAndMarksWhatDiffersFromTheBackup) {
  Result r = Run({"show"});
  EXPECT_EQ(r.status, 0);
  const QString out = QString::fromLocal8Bit(r.out);
  EXPECT_TRUE(
      out.startsWith("Game executable: " + Path("EU2.exe") + " (28-byte layout)\nBackup: none\n"))
      << out.toStdString();
  EXPECT_TRUE(out.contains("\nAllowMerchants            trade     7\n"));
  EXPECT_TRUE(out.contains("\nAllowArtillery            land     75\n"));
  // Window order: merchants first, artillery at position 18.
  EXPECT_LT(out.indexOf("AllowMerchants"), out.indexOf("AllowBrewery"));
  EXPECT_LT(out.indexOf("AllowConscriptionCenter"), out.indexOf("AllowArtillery"));

  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), original));
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), BuildImage(WithSite(plan, kMerchants, kInfra, 3))));
  r = Run({"show"});
  const QString compared = QString::fromLocal8Bit(r.out);
  EXPECT_TRUE(compared.contains("\nBackup: " + Path("EU2.backup.exe") + "\n"));
  EXPECT_TRUE(compared.contains("\nAllowMerchants            infra     3   trade 7   *\n"))
      << compared.toStdString();
  EXPECT_TRUE(compared.contains("\nAllowArtillery            land     75   land 75\n"));
  EXPECT_EQ(compared.count(" *\n"), 1);
}

TEST_F(CliTest, ShowJsonGivesEveryEffectWithItsOffsetAndTheBackupsSetting) {
  Result r = Run({"show", "--format", "json"});
  ASSERT_EQ(r.status, 0);
  QJsonObject root = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(root["game"].toString(), Path("EU2.exe"));
  EXPECT_EQ(root["layout"].toInt(), 28);
  EXPECT_TRUE(root["backup"].isNull());
  QJsonArray effects = root["effects"].toArray();
  ASSERT_EQ(effects.size(), kEffectCount);
  for (int p = 0; p < kEffectCount; ++p) {
    const int k = EffectCatalogue::WindowOrder()[p];
    const QJsonObject e = effects[p].toObject();
    EXPECT_EQ(e["key"].toString().toStdString(), EffectCatalogue::Record(k).settingsKey);
    EXPECT_EQ(e["offset"].toInt(), SitePosition(plan, k));
    EXPECT_EQ(e["level"].toInt(), plan.sites[k].level);
    EXPECT_FALSE(e.contains("original"));
  }
  EXPECT_EQ(effects[18].toObject()["field"].toString(), "land");
  EXPECT_EQ(effects[0].toObject()["field"].toString(), "trade");

  // A backup is compared only when it is a copy of this game; then every
  // effect has its original.
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), "not a game"));
  r = Run({"show", "--format", "json"});
  root = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(root["backup"].toString(), Path("EU2.backup.exe"));
  EXPECT_EQ(root["backupProblem"].toString(), "no copy of this game: the sizes differ");
  EXPECT_FALSE(root["effects"].toArray()[0].toObject().contains("original"));
  ASSERT_TRUE(
      WriteFile(Path("EU2.backup.exe"), BuildImage(WithSite(plan, kMerchants, kNaval, 44))));
  r = Run({"show", "--format", "json", "-g", Path("EU2.exe")});
  root = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(root["backup"].toString(), Path("EU2.backup.exe"));
  effects = root["effects"].toArray();
  EXPECT_EQ(effects[0].toObject()["original"].toObject(),
            (QJsonObject{{"field", "naval"}, {"level", 44}}));
  EXPECT_EQ(effects[1].toObject()["original"].toObject()["level"].toInt(),
            effects[1].toObject()["level"].toInt());
}

TEST_F(CliTest, ExportWritesASettingsFileThatLoadsBackTheExactSettings) {
  const Result toStdout = Run({"export"});
  ASSERT_EQ(toStdout.status, 0);
  EXPECT_EQ(Run({"export", "-o", "-"}).out, toStdout.out);
  EXPECT_EQ(Run({"show", "--format", "ksr"}).out, toStdout.out);
  const Result toFile = Run({"export", "-o", Path("out.ksr")});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_TRUE(toFile.out.isEmpty());
  EXPECT_EQ(ReadFile(Path("out.ksr")), toStdout.out);

  const QByteArray& text = toStdout.out;
  EXPECT_TRUE(text.startsWith("Research requirements of EU2.exe, exported by orvandel-cli\r\n"));
  EXPECT_TRUE(text.contains("\r\nAllowMerchants;trade;7\r\nAllowTradingPosts;"));
  EXPECT_TRUE(text.contains("\r\nAllowArtillery;land;75\r\n"));  // as stored, not limited
  EXPECT_EQ(text.count('\n'), 1 + kEffectCount);
  EXPECT_EQ(text.count("\r\n"), 1 + kEffectCount);

  EditState loaded;
  TakeSettingsText(loaded, text);
  for (int k = 0; k < kEffectCount; ++k) {
    EXPECT_EQ(loaded.Effects[k].Level, plan.sites[k].level) << k;
  }
  EXPECT_EQ(loaded.Effects[kShipyards].Field, kInfra);

  // A file that cannot be written: exit 4, nothing left behind.
  ASSERT_TRUE(QDir(game.path()).mkdir("folder.ksr"));
  const Result refused = Run({"export", "-o", Path("folder.ksr")});
  EXPECT_EQ(refused.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(refused.err),
            "orvandel-cli: cannot write " + Path("folder.ksr") + ": Is a directory\n");
}

// Whatever path leads to the game executable or its backup, export does not
// write there; a backup not yet made counts under any name it would be found by.
TEST_F(CliTest, ExportRefusesToWriteOverTheGameOrItsBackup) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QDir(game.path()).mkdir("sub"));
  ASSERT_TRUE(QFile::link(Path("EU2.exe"), Path("link.ksr")));
  ASSERT_TRUE(QFile::link("EU2.backup.exe", Path("dangling.ksr")));
  ASSERT_TRUE(QFile::link(game.path(), elsewhere.path() + "/via"));
  const auto hardLink = [&](const QString& from, const QString& to) {
    return ::link(QFile::encodeName(Path(from)).constData(),
                  QFile::encodeName(Path(to)).constData()) == 0;
  };
  ASSERT_TRUE(hardLink("EU2.exe", "hard.ksr"));
  const QString exe = "the game executable " + Path("EU2.exe");
  const QString backup = "the game's backup " + Path("EU2.backup.exe");
  const struct {
    QString output;
    bool backupExists;
    QString written;  // as the message names it
    QString refusal;
  } cases[] = {
      {"EU2.exe", false, Path("EU2.exe"), "it is " + exe},
      {"sub/../EU2.exe", false, Path("EU2.exe"), "it is " + exe},
      {"eu2.EXE", false, Path("eu2.EXE"), "it would be taken for " + exe},
      {"link.ksr", false, Path("link.ksr"), "it is " + exe},
      {"hard.ksr", false, Path("hard.ksr"), "it is " + exe},
      {elsewhere.path() + "/via/EU2.exe", false, elsewhere.path() + "/via/EU2.exe", "it is " + exe},
      {"Eu2.Backup.Exe", false, Path("Eu2.Backup.Exe"), "it would be taken for " + backup},
      {"dangling.ksr", false, Path("dangling.ksr"), "it would be taken for " + backup},
      {"EU2.backup.exe", true, Path("EU2.backup.exe"), "it is " + backup},
      {"backup-hard.ksr", true, Path("backup-hard.ksr"), "it is " + backup},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.toStdString());
    if (c.backupExists && !QFile::exists(Path("EU2.backup.exe"))) {
      ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), original));
      ASSERT_TRUE(hardLink("EU2.backup.exe", "backup-hard.ksr"));
    }
    const Result r = Run({"export", "-o", c.output});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(QString::fromLocal8Bit(r.err), "orvandel-cli: will not write " + c.written + ": " +
                                                 c.refusal + "; nothing written\n");
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  }
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  EXPECT_TRUE(QFileInfo(Path("link.ksr")).isSymLink());
  EXPECT_TRUE(QFileInfo(Path("dangling.ksr")).isSymLink());
  EXPECT_EQ(QDir(game.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList({"backup-hard.ksr", "dangling.ksr", "EU2.backup.exe", "EU2.exe", "hard.ksr",
                         "link.ksr"}));

  // The game's name in another folder is just a file name.
  EXPECT_EQ(Run({"export", "-o", "sub/EU2.exe"}).status, 0);
  EXPECT_EQ(ReadFile(Path("sub/EU2.exe")), Run({"export"}).out);
}

// Output to a device or a pipe goes there as it is written; no replacement
// can be made beside it.
TEST_F(CliTest, ExportToADeviceOrAPipeWritesItDirectly) {
  const QByteArray exported = Run({"export"}).out;
  const Result toStdout = Run({"export", "-o", "/dev/stdout"});
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_TRUE(toStdout.err.isEmpty()) << toStdout.err.toStdString();
  EXPECT_EQ(toStdout.out, exported);

  const QByteArray fifo = QFile::encodeName(Path("pipe.ksr"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  // Open for reading and writing here, so that the program's open does not
  // wait for a reader, and nothing here waits for the program.
  struct Descriptor {
    int fd;
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  } const reader{::open(fifo.constData(), O_RDWR | O_NONBLOCK)};
  ASSERT_GE(reader.fd, 0);
  const Result r = Run({"export", "-o", Path("pipe.ksr")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  QByteArray received(1 << 16, '\0');
  received.resize(std::max<qsizetype>(::read(reader.fd, received.data(), received.size()), 0));
  EXPECT_EQ(received, exported);
  struct stat after {};
  ASSERT_EQ(::stat(fifo.constData(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "the pipe was replaced";
}

// Output that cannot be written whole is a failure, never a done: the file
// it replaces stays as it was, and no temporary file is left.
TEST_F(CliTest, ExportOntoAFullDiskExitsWithFourAndKeepsTheOldFile) {
  const TinyTmpfs disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
  const QByteArray old = "Old settings\r\nAllowMerchants;land;1\r\n";
  ASSERT_TRUE(WriteFile(disk.Path("old.ksr"), old));
  ASSERT_TRUE(disk.Fill());
  const Result r = Run({"export", "-o", disk.Path("old.ksr")});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: cannot write " + disk.Path("old.ksr") + ": No space left on device\n");
  EXPECT_EQ(ReadFile(disk.Path("old.ksr")), old);
  EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"filler", "old.ksr"}));
}

// Past the file-size limit the write fails with its reason; the program is
// not ended by the signal the system sends by default.
TEST_F(CliTest, ExportPastTheFileSizeLimitExitsWithFourAndKeepsTheOldFile) {
  const QByteArray old = "Old settings\r\nAllowMerchants;land;1\r\n";
  ASSERT_TRUE(WriteFile(Path("old.ksr"), old));
  const Result r = Run({"export", "-o", "old.ksr"}, LimitFileSize(100));
  EXPECT_EQ(r.status, 4) << "-1: ended by a signal";
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: cannot write " + Path("old.ksr") + ": File too large\n");
  EXPECT_EQ(ReadFile(Path("old.ksr")), old);
  EXPECT_EQ(QDir(game.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"EU2.exe", "old.ksr"}));
}

// Standard output that cannot take the output is reported as a failed write.
TEST_F(CliTest, StandardOutputOnAFullDeviceExitsWithFour) {
  if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const QString settings = WriteSettings("Title\r\nAllowMerchant;land;1\r\n");
  const QStringList commands[] = {
      {"show"}, {"show", "--format", "json"}, {"export"}, {"check", settings}, {"help", "apply"},
  };
  for (const QStringList& arguments : commands) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Result r = Run(arguments, [](QProcess& p) { OutputTo(p, "/dev/full"); });
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "orvandel-cli: cannot write standard output: No space left on device\n");
  }
  const Result r = Run({"export", "-o", "/dev/full"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "orvandel-cli: cannot write /dev/full: No space left on device\n");
}

TEST_F(CliTest, ApplyChangesOnlyTheNamedEffectsAfterTheBackup) {
  const QString settings = WriteSettings(
      "Campaign\r\nAllowMerchants;infra;6\r\nAllowShipyard;infra;6\r\n"
      "AllowTradingPosts;naval;300\r\nAllowBrewery;land;" +
      QByteArray::number(plan.sites[kBrewery].level) + "\r\n");
  // Shipyards and the brewery are named with what they hold: their bytes stay,
  // the brewery's odd add byte included.
  ImagePlan expected = WithSite(plan, kMerchants, kInfra, 6);
  expected = WithSite(expected, 22, kNaval, 300 & 0xFF);

  const Result dry = Run({"apply", "--dry-run", settings});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));

  const Result r = Run({"apply", settings});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  const QString tradingPosts =
      "AllowTradingPosts: trade " + QString::number(plan.sites[22].level) + " -> naval 44\n";
  const QString changes = "AllowMerchants: trade 7 -> infra 6\n" + tradingPosts;
  EXPECT_EQ(QString::fromLocal8Bit(r.out), "Original EU2.exe is copied to EU2.backup.exe\n" +
                                               changes + "2 effects changed in " + Path("EU2.exe") +
                                               "\n");
  EXPECT_EQ(QString::fromLocal8Bit(dry.out),
            changes + "2 effects would change; nothing written (dry run)\n");
  // Artillery keeps its 75, which the window would have limited to 60.
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(expected));
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);

  // Applying again changes nothing and writes nothing.
  const ino_t written = Inode(Path("EU2.exe"));
  const Result again = Run({"apply", settings});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "0 effects changed; EU2.exe not written\n");
  EXPECT_EQ(Inode(Path("EU2.exe")), written);
}

// The hint names a command to paste into a shell: the path is quoted only
// where a POSIX shell needs it, and the command runs as printed.
TEST_F(CliTest, ApplyOfAFileWithoutKeysSaysSoAndPointsToCheck) {
  const struct {
    QString settings;  // relative to the game folder
    QString command;
  } cases[] = {
      {"plain.ksr", "orvandel-cli check plain.ksr"},
      {"no keys.ksr", "orvandel-cli check 'no keys.ksr'"},
      {"it's $HOME.ksr", "orvandel-cli check 'it'\\''s $HOME.ksr'"},
      {"-dash.ksr", "orvandel-cli check -- -dash.ksr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.toStdString());
    WriteSettings("AllowMerchants;land;1\nAllowShipyard;land;2\n", c.settings);
    const Result r = Run({"apply", "--", c.settings});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(QString::fromLocal8Bit(r.out),
              c.settings + ": no settings key found; " + c.command +
                  " tells why\n0 effects changed; EU2.exe not written\n");

    QProcess shell;
    shell.setWorkingDirectory(game.path());
    shell.start("/bin/sh",
                {"-c", "\"$0\"" + c.command.mid(QString("orvandel-cli").size()), Program()});
    const Result checked = Finish(shell);
    EXPECT_EQ(checked.status, 1) << checked.err.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(checked.out).startsWith(c.settings + ": the file has LF"))
        << checked.out.toStdString();
  }
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));
}

TEST_F(CliTest, ApplyThatCannotWriteExitsWithFourAndLeavesTheGameAsItWas) {
  const QString settings = WriteSettings("T\r\nAllowMerchants;infra;6\r\n");
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), QFile::ReadOwner | QFile::ReadGroup));
  const Result r = Run({"apply", settings});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(r.err), "orvandel-cli: cannot write " + Path("EU2.exe") +
                                               ": Permission denied (the file is read-only)\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));

  // No backup can be made: nothing is written at all.
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(QDir(game.path()).mkdir("EU2.backup.exe"));
  const Result noBackup = Run({"apply", settings});
  EXPECT_EQ(noBackup.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(noBackup.err), "orvandel-cli: cannot make the backup " +
                                                      Path("EU2.backup.exe") +
                                                      ": Is a directory; nothing written\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

// On a full disk neither a half-made backup nor a half-written game is left.
TEST_F(CliTest, ApplyOntoAFullDiskExitsWithFourAndLeavesTheGameWhole) {
  const QString settings = WriteSettings("T\r\nAllowMerchants;infra;6\r\n");
  ASSERT_EQ(original.size(), 1'000'000);
  const struct {
    const char* what;
    qint64 diskSize;
    QString out;
    QStringList errors;  // "%1" is the disk's folder
    QStringList files;
  } cases[] = {
      {"the backup does not fit",
       1'500'000,
       "",
       {"cannot make the backup %1/EU2.backup.exe: No space left on device; nothing written"},
       {"EU2.exe"}},
      {"the new executable does not fit",
       2'200'000,
       "Original EU2.exe is copied to EU2.backup.exe\n",
       {"cannot write %1/EU2.exe: No space left on device", "%1/EU2.exe is unchanged"},
       {"EU2.backup.exe", "EU2.exe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TinyTmpfs disk(c.diskSize);
    if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
    ASSERT_TRUE(WriteFile(disk.Path("EU2.exe"), original));
    const Result r = Run({"apply", "-g", disk.Folder(), settings});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(QString::fromLocal8Bit(r.out), c.out);
    QString errors;
    for (const QString& error : c.errors)
      errors += "orvandel-cli: " + error.arg(disk.Folder()) + "\n";
    EXPECT_EQ(QString::fromLocal8Bit(r.err), errors);
    EXPECT_EQ(ReadFile(disk.Path("EU2.exe")), original);
    if (QFile::exists(disk.Path("EU2.backup.exe"))) {
      EXPECT_EQ(ReadFile(disk.Path("EU2.backup.exe")), original);
    }
    EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden), c.files);
  }
}

TEST_F(CliTest, ExportAppliedToTheBackupGivesBackTheExactExecutable) {
  const QString settings = WriteSettings(
      "T\r\nAllowMerchants;naval;50\r\nAllowArtillery;infra;200\r\nAllowShipyard;trade;-1\r\n");
  ASSERT_EQ(Run({"apply", settings}).status, 0);
  const QByteArray patched = ReadFile(Path("EU2.exe"));
  ASSERT_NE(patched, original);
  ASSERT_EQ(Run({"export", "-o", Path("patched.ksr")}).status, 0);

  QTemporaryDir copy;
  ASSERT_TRUE(QFile::copy(Path("EU2.backup.exe"), copy.path() + "/EU2.exe"));
  const Result r = Run({"apply", "-g", copy.path(), Path("patched.ksr")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(copy.path() + "/EU2.exe"), patched);
}

TEST_F(CliTest, CheckPrintsOneLinePerFindingThenTheCount) {
  const struct {
    QByteArray text;
    QStringList lines;  // after the file's path
    int status;
  } cases[] = {
      {"Title\r\nAllowMerchants;trade;2\r\nAllowShipyard;naval\r\n// a remark; fine\r\n",
       {"no problems found"},
       0},
      {"Title\r\nAllowMerchant;land;1\r\nAllowArtillery;Land;300\r\n",
       {":2: \"AllowMerchant\" is not a key; did you mean \"AllowMerchants\"?",
        ":3: field \"Land\" is read as trade; the fields are land, naval, infra and trade (small "
        "letters)",
        ":3: level 300 is stored as byte 44, which the game reads as 44", "3 problems found"},
       1},
      {"Title\nAllowMerchants;trade;2\n",
       {": the file has LF line ends, so nothing in it is read; save it with CR LF (Windows) line "
        "ends",
        ":2: \"AllowMerchants\" is never read: the line before it ends in LF alone, not CR LF",
        "2 problems found"},
       1},
      {"Title\rAllowMerchants;trade;2\r",
       {": the file has CR line ends (old Mac), so nothing in it is read; save it with CR LF "
        "(Windows) line ends",
        ":2: \"AllowMerchants\" is never read: the line before it ends in CR alone, not CR LF",
        "2 problems found"},
       1},
      {"Title\r\nNote; forts are cheaper\r\nAllowMerchants;trade;2\r\n", {"no problems found"}, 0},
  };
  for (const auto& c : cases) {
    const QString settings = WriteSettings(c.text);
    SCOPED_TRACE(c.text.toStdString());
    const Result r = Run({"check", settings});
    EXPECT_EQ(r.status, c.status);
    QString expected;
    for (const QString& line : c.lines) {
      expected += (line.startsWith(':') ? settings + line : line) + "\n";
    }
    EXPECT_EQ(QString::fromLocal8Bit(r.out), expected);
    EXPECT_TRUE(r.err.isEmpty());
  }
}

TEST_F(CliTest, RestorePutsTheBackupBackOnceAndKeepsIt) {
  ASSERT_EQ(Run({"apply", WriteSettings("T\r\nAllowMerchants;land;1\r\n")}).status, 0);
  ASSERT_NE(ReadFile(Path("EU2.exe")), original);

  Result r = Run({"restore"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(QString::fromLocal8Bit(r.out),
            "Restored " + Path("EU2.exe") + " from " + Path("EU2.backup.exe") + "\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);

  const ino_t restored = Inode(Path("EU2.exe"));
  r = Run({"restore"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(QString::fromLocal8Bit(r.out),
            Path("EU2.exe") + " already holds the backup's bytes; nothing written\n");
  EXPECT_EQ(Inode(Path("EU2.exe")), restored);

  ASSERT_TRUE(QFile::remove(Path("EU2.exe")));
  EXPECT_EQ(Run({"restore"}).status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);

  // A backup that is no supported game is not restored.
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), QByteArray(1'000'000, 'x')));
  r = Run({"restore"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: " + Path("EU2.backup.exe") +
                " is no supported game executable: its check sites were not found (version 1.05 "
                "or later is needed)\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

TEST_F(CliTest, AGameGivenByPathOrInAnyLetterCaseIsFound) {
  ASSERT_TRUE(QFile::rename(Path("EU2.exe"), Path("eu2.EXE")));
  EXPECT_EQ(Run({"show", "--format", "ksr"}).status, 0);

  ASSERT_TRUE(QFile::rename(Path("eu2.EXE"), Path("Game.exe")));
  const QString settings = WriteSettings("T\r\nAllowMerchants;land;1\r\n");
  const Result r = Run({"apply", "-g", Path("Game.exe"), settings});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.startsWith("Original Game.exe is copied to Game.backup.exe\n"));
  EXPECT_EQ(ReadFile(Path("Game.backup.exe")), original);
}

}  // namespace
}  // namespace orvandel::testing
