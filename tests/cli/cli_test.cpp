// The built orvandel-cli, started as a terminal or a script starts it, on
// generated game folders.
#include <gtest/gtest.h>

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

namespace orvandel::testing {
namespace {

// Both tables share one contract: exit status 2, standard error that opens with the exact
// complaint and goes on to the usage, and an empty standard output, so a script that pipes the
// output gets nothing it could take for data. The complaint is matched with startsWith because the
// usage text follows it.
TEST_F(CliTest, UsageErrorsExitWithTwoAndAShortUsage) {
  const QString settings = WriteSettings("T\r\n");
  // Some rows pin down how words are split. -hc is read letter by letter, so the unknown c is
  // reported even though h came first. In "--wait -1" the -1 is the option's value and not another
  // option, so the range message quotes it. 86401 is one above the highest wait allowed. "--c" is
  // refused as it stands, not completed to a longer name.
  const struct {
    QStringList arguments;
    const char* error;
  } cases[] = {
      {{}, "orvandel-cli: no command given\n"},
      {{"frobnicate"}, "orvandel-cli: unknown command 'frobnicate'\n"},
      {{"show", "--colour"}, "orvandel-cli: unknown option '--colour'\n"},
      {{"show", "--c"}, "orvandel-cli: unknown option '--c'\n"},
      {{"show", "-hc"}, "orvandel-cli: unknown option '-c'\n"},
      {{"apply", "--dry-run=yes", settings}, "orvandel-cli: option '--dry-run' takes no value\n"},
      {{"show", "--format", "xml"}, "orvandel-cli: unknown format 'xml': use table, ksr or json\n"},
      {{"show", "extra"}, "orvandel-cli: unexpected argument 'extra'\n"},
      {{"apply"}, "orvandel-cli: apply needs a SETTINGS file\n"},
      {{"apply", settings, settings}, "orvandel-cli: apply takes one SETTINGS file\n"},
      {{"check"}, "orvandel-cli: check needs a SETTINGS file\n"},
      {{"export", "-o"}, "orvandel-cli: option '-o' needs a value\n"},
      {{"show", "--game"}, "orvandel-cli: option '--game' needs a value\n"},
      {{"help", "frobnicate"}, "orvandel-cli: unknown command 'frobnicate'\n"},
      {{"help", "show", "apply"}, "orvandel-cli: help takes one COMMAND\n"},
      {{"apply", "--wait", "-1", settings},
       "orvandel-cli: --wait takes a number of seconds from 0 to 86400, not '-1'\n"},
      {{"restore", "--wait=x"},
       "orvandel-cli: --wait takes a number of seconds from 0 to 86400, not 'x'\n"},
      {{"restore", "--wait", "86401"},
       "orvandel-cli: --wait takes a number of seconds from 0 to 86400, not '86401'\n"},
  };
  // The arguments are joined into the trace, so a failure names its row. The first row has no
  // arguments and leaves an empty trace.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.startsWith(c.error)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Usage: orvandel-cli")) << r.err.toStdString();
    // The closing quote is left out of the searched text, so the hint matches whether or not a
    // command name follows "help".
    EXPECT_TRUE(r.err.contains("Run 'orvandel-cli help")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
  // An empty game path is no way to say the current folder, nor an empty
  // output path standard output.
  const QByteArray emptyGame =
      "orvandel-cli: empty game path: give the game folder or executable (. is "
      "the current folder)\n";
  const QByteArray emptyOutput =
      "orvandel-cli: empty output path: give a file name (- is standard output)\n";
  // The error member is a reference to one of the two messages above, so those must outlive the
  // table. The rows cover each way to give an empty value: as the next word, after "--game=" and
  // after "-g=". Two rows give a good value first and an empty one last, and are still refused,
  // because the last value given is the one that counts.
  const struct {
    QStringList arguments;
    const QByteArray& error;
  } empty[] = {
      {{"show", "-g", ""}, emptyGame},
      {{"export", "--game="}, emptyGame},
      {{"restore", "-g="}, emptyGame},
      {{"apply", "-g", game.path(), "-g", "", settings}, emptyGame},
      {{"apply", "--dry-run", "--game", "", settings}, emptyGame},
      {{"export", "-o", ""}, emptyOutput},
      {{"export", "--output="}, emptyOutput},
      {{"export", "-o="}, emptyOutput},
      {{"export", "-o", Path("out.ksr"), "-o", ""}, emptyOutput},
  };
  // Here too the program must stop before it acts on any path. The last row names out.ksr before
  // its empty output, and the check after the loop shows that out.ksr was not made.
  for (const auto& c : empty) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.startsWith(c.error)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Usage: orvandel-cli")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
  // The reverse order passes: an empty path that a later -g replaces is no error. So emptiness has
  // to be judged on the final value, after all the options are read, and not as each one is met.
  // The dot works because the program runs in the game folder.
  EXPECT_EQ(Run({"show", "-g", "", "-g", "."}).status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));
  EXPECT_FALSE(QFile::exists(Path("out.ksr")));
}

// Help and version go to standard output with status 0, unlike the usage shown after an error,
// which goes to standard error with status 2.
TEST_F(CliTest, HelpListsEveryCommandAndVersionNamesTheProgram) {
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"show", "export", "apply", "check", "restore"}) {
    // The line break, the two spaces before the name and the space after it tie the match to the
    // start of a line in the command list. A command that is only mentioned within a sentence
    // would not count.
    EXPECT_TRUE(help.out.contains(QByteArray("\n  ") + command + " ")) << command;
  }
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The whole output is compared, so a new version number has to be entered here as well.
  EXPECT_EQ(version.out, "orvandel-cli 1.2\n");
  const Result applyHelp = Run({"apply", "--help"});
  EXPECT_EQ(applyHelp.status, 0);
  // The synopsis is matched word for word, order of options included. An option added to apply, or
  // moved, needs this text changed with it.
  EXPECT_TRUE(
      applyHelp.out.startsWith("Usage: orvandel-cli apply [-g GAME] [--dry-run] [--strict] "
                               "[--json] [--wait SECONDS] SETTINGS"));
  EXPECT_TRUE(applyHelp.out.contains("--dry-run"));

  // help COMMAND is COMMAND --help, as in other tools; help alone the general help.
  EXPECT_EQ(Run({"help"}).out, help.out);
  // help is a command with a help text of its own: "help help" and "help -h" must both give that
  // one, not the general help.
  for (const QStringList& arguments : {QStringList{"help", "help"}, QStringList{"help", "-h"}}) {
    const Result helpOfHelp = Run(arguments);
    EXPECT_EQ(helpOfHelp.status, 0);
    EXPECT_TRUE(helpOfHelp.err.isEmpty());
    EXPECT_TRUE(helpOfHelp.out.startsWith("Usage: orvandel-cli help [COMMAND]\n"))
        << helpOfHelp.out.toStdString();
  }
  for (const char* command : {"show", "export", "apply", "check", "restore"}) {
    SCOPED_TRACE(command);
    const Result named = Run({"help", command});
    EXPECT_EQ(named.status, 0);
    EXPECT_TRUE(named.err.isEmpty());
    // Equal output alone would also pass if both forms printed the general help. The next check,
    // that the usage line names the command, rules that out.
    EXPECT_EQ(named.out, Run({command, "--help"}).out);
    EXPECT_TRUE(named.out.startsWith(QByteArray("Usage: orvandel-cli ") + command));
  }
}

// Values joined to their options, as other tools take them, mean what they
// mean as the next word.
TEST_F(CliTest, OptionValuesMayBeJoinedToTheirOptions) {
  // The runs start in an empty folder, so the game can be found only through the option under
  // test. In the game folder a joined value that was lost would go unnoticed, since the program
  // would find the game there anyway.
  QTemporaryDir elsewhere;
  const auto runElsewhere = [&](const QStringList& arguments) {
    const auto process = Start(arguments, elsewhere.path());
    return Finish(*process);
  };
  // The separate-word form gives the reference output for the table and for JSON. Both runs are
  // asserted to succeed, or the rows below might compare one failure with another.
  const Result table = runElsewhere({"show", "-g", game.path()});
  ASSERT_EQ(table.status, 0);
  const Result json = runElsewhere({"show", "-g", game.path(), "--format", "json"});
  ASSERT_EQ(json.status, 0);
  // out refers to the output of the table or json result above. Those are named locals and stay
  // alive for the whole loop, so nothing is copied for each row.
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
    // The length of the option makes the file name differ: "-o" writes joined2.ksr and "--output="
    // writes joined9.ksr. With one shared name, the second run could pass on the file that the
    // first one left.
    const QString output = elsewhere.path() + "/joined" + QString::number(option.size()) + ".ksr";
    const Result r = runElsewhere({"export", "-g" + game.path(), option + output});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(output), exported);
  }
}

// Status 3 stands for input that cannot be used, as against 2 for a wrong command line and 4 for a
// failed write. Each row must give one exact message, print nothing on standard output and leave
// every file as it was.
TEST_F(CliTest, InputsThatCannotBeUsedExitWithThreeAndChangeNothing) {
  QTemporaryDir other;
  // The first write succeeds only if the folder "small" need not exist beforehand; otherwise the
  // folder is made and the write repeated. The file is 999999 bytes long, one short of the least
  // size accepted, so it is the size that refuses it.
  ASSERT_TRUE(WriteFile(other.path() + "/small/EU2.exe", QByteArray(999'999, 'x')) ||
              (QDir(other.path()).mkpath("small") &&
               WriteFile(other.path() + "/small/EU2.exe", QByteArray(999'999, 'x'))));
  ASSERT_TRUE(QDir(other.path()).mkpath("foreign"));
  // At exactly 1000000 bytes this file passes the size check, so the refusal has to come from the
  // search for check sites, which finds none among the x bytes.
  ASSERT_TRUE(WriteFile(other.path() + "/foreign/EU2.exe", QByteArray(1'000'000, 'x')));
  ASSERT_TRUE(QDir(other.path()).mkpath("empty"));
  ASSERT_TRUE(QDir(game.path()).mkdir("folder.ksr"));
  // mkpath makes a folder that bears the backup's name. Restore must tell this from a missing
  // backup: it reports a read error and does not say that there is nothing to restore.
  ASSERT_TRUE(QDir(other.path()).mkpath("folder-backup/EU2.backup.exe"));
  ASSERT_TRUE(WriteFile(other.path() + "/folder-backup/EU2.exe", original));
  const QString settings = WriteSettings("T\r\nAllowMerchants;land;1\r\n");
  // Settings files are named in the messages as they were typed, "missing.ksr" without a folder,
  // while the game and its backup are named with their full path. The second restore row gives the
  // executable instead of its folder and must arrive at the same backup path.
  const struct {
    QStringList arguments;
    QString error;
  } cases[] = {
      {{"show", "-g", other.path() + "/empty"},
       "orvandel-cli: cannot read " + Shown(other.path() + "/empty/EU2.exe") +
           ": No such file or directory\n"},
      {{"export", "-g", other.path() + "/small"},
       "orvandel-cli: " + Shown(other.path() + "/small/EU2.exe") +
           " is no supported game executable: 999999 bytes, at least 1000000 expected\n"},
      {{"apply", "-g", other.path() + "/foreign", settings},
       "orvandel-cli: " + Shown(other.path() + "/foreign/EU2.exe") +
           " is no supported game executable: its check sites were not found "
           "(version 1.05 or later is needed)\n"},
      {{"apply", "missing.ksr"},
       "orvandel-cli: cannot read missing.ksr: No such file or directory\n"},
      {{"check", "missing.ksr"},
       "orvandel-cli: cannot read missing.ksr: No such file or directory\n"},
      {{"apply", "folder.ksr"}, "orvandel-cli: cannot read folder.ksr: Is a directory\n"},
      {{"check", "folder.ksr"}, "orvandel-cli: cannot read folder.ksr: Is a directory\n"},
      {{"restore"},
       "orvandel-cli: there is no backup " + Path("EU2.backup.exe") + "; nothing to restore\n"},
      {{"restore", "-g", Path("EU2.exe")},
       "orvandel-cli: there is no backup " + Path("EU2.backup.exe") + "; nothing to restore\n"},
      // A folder in its place is a backup that cannot be read.
      {{"restore", "-g", other.path() + "/folder-backup"},
       "orvandel-cli: cannot read " + Shown(other.path() + "/folder-backup/EU2.backup.exe") +
           ": Is a directory\n"},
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
  EXPECT_EQ(ReadFile(other.path() + "/folder-backup/EU2.exe"), original);
  // Only files are listed, so folder.ksr, a folder made above, is not expected here. An exact list
  // also catches a backup or a temporary file that a refused run left in the game folder.
  EXPECT_EQ(Files(), QStringList({"EU2.exe", "my.ksr"}));
}

TEST_F(CliTest, ShowTableNamesTheGameAndMarksWhatDiffersFromTheBackup) {
  // Without a backup the table has no backup column: a row ends right after its level, which the
  // line break in the searched rows checks.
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
  // The backup holds the original and the game differs from it in one effect, merchants, changed
  // from trade 7 to infra 3. So exactly one row may be marked.
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), BuildImage(WithSite(plan, kMerchants, kInfra, 3))));
  r = Run({"show"});
  const QString compared = QString::fromLocal8Bit(r.out);
  EXPECT_TRUE(compared.contains("\nBackup: " + Path("EU2.backup.exe") + "\n"));
  // A compared row holds the game's field and level, then the backup's, then the mark. The
  // unmarked row for artillery below must end right after its backup setting, with no padding
  // before the line break.
  EXPECT_TRUE(compared.contains("\nAllowMerchants            infra     3   trade 7   *\n"))
      << compared.toStdString();
  EXPECT_TRUE(compared.contains("\nAllowArtillery            land     75   land 75\n"));
  // The space before the star matters: a star in brackets, as in a legend "(*)", does not match
  // and is not counted as a marked row.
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
  // Asserted and not merely expected, because the loop and the checks after it index the array by
  // position.
  ASSERT_EQ(effects.size(), kEffectCount);
  for (int p = 0; p < kEffectCount; ++p) {
    // Rows come in window order, while the plan and the catalogue are indexed by effect number. p
    // is the place in the output and k the effect found there, and mixing the two would compare
    // one effect with another's check site.
    const int k = EffectCatalogue::WindowOrder()[p];
    const QJsonObject e = effects[p].toObject();
    EXPECT_EQ(e["key"].toString().toStdString(), EffectCatalogue::Record(k).settingsKey);
    EXPECT_EQ(e["offset"].toInt(), SitePosition(plan, k));
    EXPECT_EQ(e["level"].toInt(), plan.sites[k].level);
    // Without a backup the "original" member is left out altogether, not written as null, so a
    // script can test for its presence.
    EXPECT_FALSE(e.contains("original"));
  }
  EXPECT_EQ(effects[18].toObject()["field"].toString(), "land");
  EXPECT_EQ(effects[0].toObject()["field"].toString(), "trade");

  // A backup is compared only when it is a copy of this game; then every
  // effect has its original.
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), "not a game"));
  // A backup that cannot be compared is still named, together with the reason, and the effects are
  // then listed as if there were none.
  r = Run({"show", "--format", "json"});
  root = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(root["backup"].toString(), Path("EU2.backup.exe"));
  EXPECT_EQ(root["backupProblem"].toString(), "no copy of this game: the sizes differ");
  EXPECT_FALSE(root["effects"].toArray()[0].toObject().contains("original"));
  ASSERT_TRUE(
      WriteFile(Path("EU2.backup.exe"), BuildImage(WithSite(plan, kMerchants, kNaval, 44))));
  // This backup differs from the game only within a check site, merchants holding naval 44, so it
  // still counts as a copy of the game and is compared. The game is given by its executable this
  // time, which must lead to the same backup.
  r = Run({"show", "--format", "json", "-g", Path("EU2.exe")});
  root = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(root["backup"].toString(), Path("EU2.backup.exe"));
  effects = root["effects"].toArray();
  // The extra brackets keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(effects[0].toObject()["original"].toObject(),
            (QJsonObject{{"field", "naval"}, {"level", 44}}));
  // An effect that does not differ has its original too, equal to its present level, so a script
  // need not treat it as a special case.
  EXPECT_EQ(effects[1].toObject()["original"].toObject()["level"].toInt(),
            effects[1].toObject()["level"].toInt());
}

TEST_F(CliTest, ExportWritesASettingsFileThatLoadsBackTheExactSettings) {
  const Result toStdout = Run({"export"});
  ASSERT_EQ(toStdout.status, 0);
  // Three ways lead to the same bytes: export alone, export to "-" and show in the ksr format. The
  // export to a file below must match them as well, CR LF line ends included.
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
  // One title line and one line for each effect, each of them ended. Since the count of CR LF
  // below is the same, no LF stands alone, which matters because a settings file with LF line ends
  // is not read.
  EXPECT_EQ(text.count('\n'), 1 + kEffectCount);
  EXPECT_EQ(text.count("\r\n"), 1 + kEffectCount);

  // The text is read back by the settings reader itself and not by the program, so this checks the
  // export against the reader's own rules. Each level must come back as the stored byte, even one
  // like artillery's 75, above what the window allows.
  EditState loaded;
  TakeSettingsText(loaded, text);
  for (int k = 0; k < kEffectCount; ++k) {
    EXPECT_EQ(loaded.Effects[k].Level, plan.sites[k].level) << k;
  }
  EXPECT_EQ(loaded.Effects[kShipyards].Field, kInfra);

  // A file that cannot be written: exit 4, nothing left behind.
  ASSERT_TRUE(QDir(game.path()).mkdir("folder.ksr"));
  // A folder already bears the output's name, so the write itself fails. That is status 4, while
  // an output refused beforehand, such as the game's own path, gives 3.
  const Result refused = Run({"export", "-o", Path("folder.ksr")});
  EXPECT_EQ(refused.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(refused.err),
            "orvandel-cli: cannot write " + Path("folder.ksr") + ": Is a directory\n");
}

// Whatever name leads to the game executable or its backup, export does not
// write there; a backup not yet made counts under any name it would be found by.
TEST_F(CliTest, ExportRefusesToWriteOverTheGameOrItsBackup) {
  ASSERT_TRUE(QDir(game.path()).mkdir("sub"));
  // Where names match in any letter case, another spelling is the game itself.
  const bool anyCase = QFileInfo::exists(Path("eu2.EXE"));
  const QString exe = "the game executable " + Shown(Path("EU2.exe"));
  const QString backup = "the game's backup " + Shown(Path("EU2.backup.exe"));
  const QString spelt = anyCase ? "it is " : "it would be taken for ";
  // The rows without a backup must come first, because the loop makes the backup at the first row
  // that needs it and never removes it. Even where letter case counts, another spelling is
  // refused: the game is looked up in any letter case, so such a file could later be taken for the
  // game.
  const struct {
    QString output;
    bool backupExists;
    QString written;  // as the message names it
    QString refusal;
  } cases[] = {
      {"EU2.exe", false, Path("EU2.exe"), "it is " + exe},
      {"sub/../EU2.exe", false, Path("EU2.exe"), "it is " + exe},
      {"eu2.EXE", false, Path("eu2.EXE"), spelt + exe},
      {"Eu2.Backup.Exe", false, Path("Eu2.Backup.Exe"), "it would be taken for " + backup},
      {"EU2.backup.exe", true, Path("EU2.backup.exe"), "it is " + backup},
      {"eu2.BACKUP.exe", true, Path("eu2.BACKUP.exe"), spelt + backup},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.toStdString());
    if (c.backupExists && !QFile::exists(Path("EU2.backup.exe"))) {
      ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), original));
    }
    const Result r = Run({"export", "-o", c.output});
    EXPECT_EQ(r.status, 3);
    // The message names the resolved path, not the words typed: "sub/../EU2.exe" is reported as
    // EU2.exe in the game folder. Comparing the typed text alone would let that name through.
    EXPECT_EQ(QString::fromUtf8(r.err), "orvandel-cli: will not write " + Shown(c.written) + ": " +
                                            c.refusal + "; nothing written\n");
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  }
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  // The exact list shows that no file under another spelling was made either. The folder "sub" is
  // not listed, as only files are.
  EXPECT_EQ(Files(), QStringList({"EU2.backup.exe", "EU2.exe"}));

  // The game's name in another folder is just a file name.
  EXPECT_EQ(Run({"export", "-o", "sub/EU2.exe"}).status, 0);
  EXPECT_EQ(ReadFile(Path("sub/EU2.exe")), Run({"export"}).out);
}

TEST_F(CliTest, ApplyChangesOnlyTheNamedEffectsAfterTheBackup) {
  const QString settings = WriteSettings(
      "Campaign\r\nAllowMerchants;infra;6\r\nAllowShipyard;infra;6\r\n"
      "AllowTradingPosts;naval;300\r\nAllowBrewery;land;" +
      QByteArray::number(plan.sites[kBrewery].level) + "\r\n");
  // Shipyards and the brewery are named with what they hold: their bytes stay,
  // the brewery's odd add byte included.
  ImagePlan expected = WithSite(plan, kMerchants, kInfra, 6);
  // A level is stored in one byte, so 300 is kept as its low 8 bits: 300 - 256 = 44. The reports
  // below must show 44, the level that the game will hold, and not the 300 that was asked for.
  expected = WithSite(expected, 22, kNaval, 300 & 0xFF);

  // The dry run has to come before the real one. Once a backup exists there is none left to make,
  // and the line that announces it would be missing from the output compared below.
  const Result dry = Run({"apply", "--dry-run", settings});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));

  const Result r = Run({"apply", settings});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  const QString tradingPosts =
      "AllowTradingPosts: trade " + QString::number(plan.sites[22].level) + " -> naval 44\n";
  // The change lines are built once and expected from both runs, so a dry run cannot announce
  // anything other than what apply then does. The two effects named with the setting they already
  // hold are neither listed nor counted.
  const QString changes = "AllowMerchants: trade 7 -> infra 6\n" + tradingPosts;
  EXPECT_EQ(QString::fromLocal8Bit(r.out), "Original EU2.exe is copied to EU2.backup.exe\n" +
                                               changes + "2 effects changed in " + Path("EU2.exe") +
                                               "\n");
  // The dry run tells of the backup the real run makes first.
  EXPECT_EQ(QString::fromLocal8Bit(dry.out),
            "Original EU2.exe would be copied to EU2.backup.exe first\n" + changes +
                "2 effects would change; nothing written (dry run)\n");
  // Artillery keeps its 75, which the window would have limited to 60.
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(expected));
  // The backup must hold the bytes from before the change, which holds only if it is made before
  // the game is replaced.
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);

  // Applying again changes nothing and writes nothing.
  MarkUnwritten(Path("EU2.exe"));
  const Result again = Run({"apply", settings});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "0 effects changed; EU2.exe not written\n");
  // Comparing contents could not tell an untouched file from one rewritten with the same bytes,
  // hence the mark set before the run.
  EXPECT_FALSE(WrittenSinceMarked(Path("EU2.exe")));
}

// The game compares its research level with the stored byte sign-extended: a
// byte of 128 to 255 is a level below 0, which every level meets. Every
// command that shows a level to a person shows it so, with the byte; export
// and JSON keep the byte, which loads back as the same byte.
TEST_F(CliTest, ALevelStoredAsAByteOver127IsShownAsTheGameReadsIt) {
  const QString belowZero = WriteSettings("T\r\nAllowMerchants;infra;-3\r\n", "below.ksr");
  // A level below 0 is accepted by apply but counts as a finding in check, hence status 1. The
  // byte is -3 + 256 = 253.
  const Result checked = Run({"check", belowZero});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(QString::fromLocal8Bit(checked.out),
            belowZero +
                ":2: level -3 is stored as byte 253, which the game reads as -3: every level "
                "meets it\n1 problem found\n");

  // Expected word for word from the dry run and from the real one. The earlier level, 7, lies
  // below 128 and so is shown without its byte.
  const QByteArray change = "AllowMerchants: trade 7 -> infra -3 (byte 253)\n";
  const Result dry = Run({"apply", "--dry-run", belowZero});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "Original EU2.exe would be copied to EU2.backup.exe first\n" + change +
                         "1 effect would change; nothing written (dry run)\n");
  const Result applied = Run({"apply", belowZero});
  EXPECT_EQ(applied.status, 0);
  EXPECT_TRUE(applied.out.contains("\n" + change)) << applied.out.toStdString();
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(plan, kMerchants, kInfra, 253)));

  // The table's columns widen for it; the backup's column too.
  const QString table = QString::fromLocal8Bit(Run({"show"}).out);
  // The level column is as wide as its longest entry. "-3 (byte 253)" takes 13 characters where
  // "Level" takes 5, so the heading and each other row, such as artillery's 75, move 8 places to
  // the right.
  EXPECT_TRUE(table.contains("\nKey                       Field         Level   Backup\n"))
      << table.toStdString();
  EXPECT_TRUE(table.contains("\nAllowMerchants            infra -3 (byte 253)   trade 7   *\n"))
      << table.toStdString();
  EXPECT_TRUE(table.contains("\nAllowArtillery            land             75   land 75\n"));

  const QJsonObject merchants =
      QJsonDocument::fromJson(Run({"show", "--format", "json"}).out)["effects"][0].toObject();
  // Scripts get the byte itself, 253, where the table for people shows -3.
  EXPECT_EQ(merchants["level"].toInt(), 253);
  EXPECT_TRUE(Run({"export"}).out.contains("\r\nAllowMerchants;infra;253\r\n"));

  // The same byte written as 253 changes nothing; the level before a change
  // is shown the same way.
  EXPECT_EQ(Run({"apply", WriteSettings("T\r\nAllowMerchants;infra;253\r\n")}).out,
            "0 effects changed; EU2.exe not written\n");
  // $FA is a hexadecimal level, 250, which reads as 250 - 256 = -6. No line about a backup comes
  // first, because the earlier apply has already made one.
  EXPECT_EQ(Run({"apply", "--dry-run", WriteSettings("T\r\nAllowMerchants;land;$FA\r\n")}).out,
            "AllowMerchants: infra -3 (byte 253) -> land -6 (byte 250)\n"
            "1 effect would change; nothing written (dry run)\n");
  // A backup that holds such a byte: now the game holds the original.
  ASSERT_TRUE(
      WriteFile(Path("EU2.backup.exe"), BuildImage(WithSite(plan, kMerchants, kNaval, 128))));
  // The roles are now swapped: the game holds the original and the backup the odd byte, so the
  // backup column has to widen while the level column goes back to its usual width. Byte 128 is
  // the lowest level there is, -128, and its long entry leaves just one space before the mark.
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
  const QString backupColumn = QString::fromLocal8Bit(Run({"show"}).out);
  EXPECT_TRUE(
      backupColumn.contains("\nAllowMerchants            trade     7   naval -128 (byte 128) *\n"))
      << backupColumn.toStdString();
  EXPECT_TRUE(backupColumn.contains("\nAllowArtillery            land     75   land 75\n"));
}

// "-" reads the settings from standard input, as installers pipe them in,
// byte for byte as a file's: its CR LF line ends count.
TEST_F(CliTest, SettingsGivenAsDashAreReadFromStandardInput) {
  // Closing the write channel is what ends the input: the program sees the end of its standard
  // input once the bytes are sent. Without it a program that reads to the end would wait for more,
  // and Finish with it.
  const auto runWithInput = [&](const QStringList& arguments, const QByteArray& input) {
    const auto process = Start(arguments, game.path());
    process->write(input);
    process->closeWriteChannel();
    return Finish(*process);
  };
  const QByteArray settings = "Piped\r\nAllowMerchants;infra;6\r\n";
  const Result checked = runWithInput({"check", "-"}, settings);
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "no problems found\n");
  // The same settings with bare LF must be refused by check. If the line ends were translated on
  // the way in, this input would look like the good one above. The finding names its source as
  // "-", as there is no file name to give.
  const Result lfOnly = runWithInput({"check", "-"}, "Piped\nAllowMerchants;infra;6\n");
  EXPECT_EQ(lfOnly.status, 1);
  EXPECT_TRUE(lfOnly.out.startsWith("-: ")) << lfOnly.out.toStdString();

  const Result applied = runWithInput({"apply", "-"}, settings);
  EXPECT_EQ(applied.status, 0);
  EXPECT_TRUE(applied.err.isEmpty()) << applied.err.toStdString();
  EXPECT_EQ(QString::fromLocal8Bit(applied.out),
            "Original EU2.exe is copied to EU2.backup.exe\nAllowMerchants: trade 7 -> infra "
            "6\n1 effect changed in " +
                Path("EU2.exe") + "\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(plan, kMerchants, kInfra, 6)));

  // Settings without any key are no failure: apply changes nothing, exits with 0 and points to
  // check. The hint speaks of "the same settings" because piped input has no file that could be
  // named again.
  const Result noKeys = runWithInput({"apply", "-"}, "nothing here");
  EXPECT_EQ(noKeys.status, 0);
  EXPECT_EQ(noKeys.out,
            "-: no settings key found; orvandel-cli check tells why, given the same settings\n"
            "0 effects changed; EU2.exe not written\n");
}

TEST_F(CliTest, ApplyThatCannotWriteExitsWithFourAndLeavesTheGameAsItWas) {
  const QString settings = WriteSettings("T\r\nAllowMerchants;infra;6\r\n");
  // The game can be read but not written, so apply gets as far as finding a change to make. It
  // must fail before the backup is made, which the check for the missing backup below relies on.
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), QFile::ReadOwner | QFile::ReadGroup));
  const Result r = Run({"apply", settings});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(r.err), "orvandel-cli: cannot write " + Path("EU2.exe") +
                                               ": Permission denied (the file is read-only)\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));

  // No backup can be made: nothing is written at all.
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), QFile::ReadOwner | QFile::WriteOwner));
  // The game is writable again and a folder takes the backup's place, so only the backup can fail
  // now. Since the game may be changed only after its original is kept, apply has to give up
  // there.
  ASSERT_TRUE(QDir(game.path()).mkdir("EU2.backup.exe"));
  const Result noBackup = Run({"apply", settings});
  EXPECT_EQ(noBackup.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(noBackup.err), "orvandel-cli: cannot make the backup " +
                                                      Path("EU2.backup.exe") +
                                                      ": Is a directory; nothing written\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

// An export names every effect, so applying it to an untouched game must rebuild the patched one
// byte for byte. That works only because apply leaves alone the effects that already hold what the
// file names, such as the brewery with its odd add byte.
TEST_F(CliTest, ExportAppliedToTheBackupGivesBackTheExactExecutable) {
  const QString settings = WriteSettings(
      "T\r\nAllowMerchants;naval;50\r\nAllowArtillery;infra;200\r\nAllowShipyard;trade;-1\r\n");
  ASSERT_EQ(Run({"apply", settings}).status, 0);
  const QByteArray patched = ReadFile(Path("EU2.exe"));
  // Were the game unchanged at this point, the comparison at the end would prove nothing.
  ASSERT_NE(patched, original);
  ASSERT_EQ(Run({"export", "-o", Path("patched.ksr")}).status, 0);

  QTemporaryDir copy;
  // The backup becomes the game of a second folder, under the usual name and with no backup beside
  // it. The first game and its backup stay out of that run.
  ASSERT_TRUE(QFile::copy(Path("EU2.backup.exe"), copy.path() + "/EU2.exe"));
  const Result r = Run({"apply", "-g", copy.path(), Path("patched.ksr")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(copy.path() + "/EU2.exe"), patched);
}

// --strict refuses, before the game is read, any file in which check finds
// something: the same findings, on standard error, exit 1, nothing written.
// Without it each is taken as the window takes it.
TEST_F(CliTest, ApplyStrictRefusesWhatCheckFindsAndWritesNothing) {
  // Each row breaks one rule, though check may report more than one finding for it: LF line ends
  // give one for the file and one for the key that is never read.
  const struct {
    const char* what;
    QByteArray text;
  } cases[] = {
      {"LF line ends", "T\nAllowMerchants;infra;6\n"},
      {"a misspelt key", "T\r\nAllowMerchant;infra;6\r\n"},
      {"a field word in capitals", "T\r\nAllowMerchants;Land;6\r\n"},
      {"a level stored as another", "T\r\nAllowMerchants;land;300\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString settings = WriteSettings(c.text);
    // check runs first, and its own output becomes the expected text for apply. The wording is
    // thus not repeated here, and the two commands cannot drift apart unnoticed.
    const Result checked = Run({"check", settings});
    ASSERT_EQ(checked.status, 1);
    // Empty parts are skipped because the output ends in a line break, which would otherwise leave
    // an empty last entry. takeLast then removes the count line from the list, so the loop adds
    // only findings.
    QStringList findings = QString::fromLocal8Bit(checked.out).split('\n', Qt::SkipEmptyParts);
    const QString count = findings.takeLast();  // "N problems found"
    QString expected;
    for (const QString& finding : findings) expected += "orvandel-cli: " + finding + "\n";
    expected += "orvandel-cli: " + count + " (--strict); nothing written\n";

    const Result strict = Run({"apply", "--strict", settings});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(QString::fromLocal8Bit(strict.err), expected);
    EXPECT_TRUE(strict.out.isEmpty());
    EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
    // The file list has no backup in it: the refusal comes before anything is made, not merely
    // before the game is replaced.
    EXPECT_EQ(Files(), QStringList({"EU2.exe", "my.ksr"}));
  }
  // A file check passes goes through; without --strict the last one does too.
  EXPECT_EQ(Run({"apply", "--strict", WriteSettings("T\r\nAllowMerchants;infra;6\r\n")}).status, 0);
  EXPECT_EQ(Run({"apply", WriteSettings("T\r\nAllowMerchants;land;300\r\n")}).status, 0);
}

// --json: one object on standard output and nothing else there, with the
// changes as fields, levels and bytes, check's findings with the key each
// line names, the backup made or used, and the outcome with its exit status.
TEST_F(CliTest, ApplyCheckAndRestoreTellScriptsInJson) {
  // The whole of standard output is parsed, and the parser reports anything after the object as an
  // error, so this also proves that nothing else was printed. If parsing fails, the object is
  // empty and the comparisons that follow fail instead of crashing.
  const auto json = [](const Result& r) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    return document.object();
  };
  const QString settings = WriteSettings("T\r\nAllowMerchants;infra;300\r\n");
  // Level 300 keeps only its low 8 bits, 44, so the finding quotes both numbers while the change
  // below has 44 for the level and for the byte. Apply without --strict reports such a finding and
  // still goes on.
  const QJsonArray findings{
      QJsonObject{{"line", 2},
                  {"key", "AllowMerchants"},
                  {"what", "level 300 is stored as byte 44, which the game reads as 44"}}};
  const QJsonObject change{{"key", "AllowMerchants"},
                           {"before", QJsonObject{{"field", "trade"}, {"level", 7}, {"byte", 7}}},
                           {"after", QJsonObject{{"field", "infra"}, {"level", 44}, {"byte", 44}}}};

  // The dry run reports the changes that the real run reports. As no backup has been made yet, its
  // path is null, and wouldMakeBackup tells that a real run would make one.
  QJsonObject dry = json(Run({"apply", "--json", "--dry-run", settings}));
  EXPECT_EQ(dry["changes"], QJsonArray{change});
  EXPECT_EQ(dry["findings"], findings);
  EXPECT_EQ(dry["wouldMakeBackup"], true);
  EXPECT_EQ(dry["backup"], QJsonValue());
  EXPECT_EQ(dry["outcome"], "done");

  const Result applied = Run({"apply", "--json", settings});
  EXPECT_EQ(applied.status, 0);
  const QJsonObject report = json(applied);
  EXPECT_EQ(report["game"], Path("EU2.exe"));
  EXPECT_EQ(report["settings"], settings);
  EXPECT_EQ(report["dryRun"], false);
  EXPECT_EQ(report["changes"], QJsonArray{change});
  // "made" tells a backup created by this run from one that was there before.
  EXPECT_EQ(report["backup"], (QJsonObject{{"path", Path("EU2.backup.exe")}, {"made", true}}));
  EXPECT_EQ(report["outcome"], "done");
  EXPECT_EQ(report["exitStatus"], 0);
  EXPECT_EQ(report["errors"], QJsonArray());

  // A failure: the same words on standard error and in "errors".
  const Result missing = Run({"apply", "--json", Path("none.ksr")});
  EXPECT_EQ(missing.status, 3);
  const QJsonObject failed = json(missing);
  EXPECT_EQ(failed["outcome"], "cannot use input");
  EXPECT_EQ(failed["exitStatus"], 3);
  EXPECT_EQ(failed["errors"].toArray().size(), 1);
  // Messages in "errors" lack the program's name and the line break. With both added, they must
  // equal what a person reads on standard error.
  EXPECT_EQ("orvandel-cli: " + failed["errors"][0].toString() + "\n",
            QString::fromLocal8Bit(missing.err));

  const Result checked = Run({"check", "--json", settings});
  EXPECT_EQ(checked.status, 1);
  // The object is compared as a whole, so a member added to the report of check has to be added
  // here too. Findings alone give status 1 but leave "errors" empty, since the command itself did
  // not fail.
  EXPECT_EQ(json(checked), (QJsonObject{{"settings", settings},
                                        {"findings", findings},
                                        {"outcome", "problems found"},
                                        {"exitStatus", 1},
                                        {"errors", QJsonArray()}}));

  QJsonObject restored = json(Run({"restore", "--json"}));
  EXPECT_EQ(restored["restored"], true);
  EXPECT_EQ(restored["backup"], Path("EU2.backup.exe"));
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  // A second restore finds the game equal to its backup. It writes nothing and says so in
  // "restored", yet the outcome is still "done" with the reason in alreadyRestored, so a script
  // may repeat it freely.
  restored = json(Run({"restore", "--json"}));
  EXPECT_EQ(restored["restored"], false);
  EXPECT_EQ(restored["alreadyRestored"], true);
  EXPECT_EQ(restored["outcome"], "done");
}

TEST_F(CliTest, CheckPrintsOneLinePerFindingThenTheCount) {
  const QString noKey =
      ": no settings key found, so the file changes nothing; a setting is a line "
      "\"key;field;level\" after the title line";
  // A line that starts with a colon belongs to the file and gets its path in front; the count line
  // does not. One settings line may give two findings, as "Land" with 300 does. A free remark that
  // contains a semicolon passes, while a near miss of a key is reported. The last text contains
  // zero bytes, so its length of 16 is given; without it the text would end at the first of them.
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
      {"", {noKey, "1 problem found"}, 1},
      {QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       {noKey, ":3: a zero byte ends the text here; nothing after it is read", "2 problems found"},
       1},
  };
  for (const auto& c : cases) {
    const QString settings = WriteSettings(c.text);
    SCOPED_TRACE(c.text.toStdString());
    const Result r = Run({"check", settings});
    EXPECT_EQ(r.status, c.status);
    QString expected;
    for (const QString& line : c.lines) {
      // The path is added here and not in the table because the settings file is written anew for
      // each row.
      expected += (line.startsWith(':') ? settings + line : line) + "\n";
    }
    EXPECT_EQ(QString::fromLocal8Bit(r.out), expected);
    EXPECT_TRUE(r.err.isEmpty());
    // apply sends the user to check when it finds no key: check tells why.
    const Result applied = Run({"apply", "--dry-run", settings});
    // The check runs one way only: whenever apply sends the user to check, check must have
    // something to report. Texts in which apply does find a key are not tested here.
    if (applied.out.contains("no settings key found; orvandel-cli check")) {
      EXPECT_EQ(r.status, 1);
    }
  }
}

TEST_F(CliTest, RestorePutsTheBackupBackOnceAndKeepsIt) {
  ASSERT_EQ(Run({"apply", WriteSettings("T\r\nAllowMerchants;land;1\r\n")}).status, 0);
  // The game must really differ from its backup, or the restore below would have nothing to put
  // back.
  ASSERT_NE(ReadFile(Path("EU2.exe")), original);

  Result r = Run({"restore"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(QString::fromLocal8Bit(r.out),
            "Restored " + Path("EU2.exe") + " from " + Path("EU2.backup.exe") + "\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  // Restore copies and does not move, so the backup stays and a later apply can still be undone.
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);

  MarkUnwritten(Path("EU2.exe"));
  r = Run({"restore"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(QString::fromLocal8Bit(r.out),
            Path("EU2.exe") + " already holds the backup's bytes; nothing written\n");
  EXPECT_FALSE(WrittenSinceMarked(Path("EU2.exe")));

  // With the game gone there is nothing to compare the backup with. Restore then relies on the
  // backup alone and creates the game anew under its usual name.
  ASSERT_TRUE(QFile::remove(Path("EU2.exe")));
  EXPECT_EQ(Run({"restore"}).status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);

  // A backup that is no supported game is not restored.
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), QByteArray(1'000'000, 'x')));
  // The backup is long enough but has no check sites. The message speaks of an unsupported
  // executable and not of a backup that is no copy, so this test comes before the comparison with
  // the game.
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
  // No game is named, so the program has to find eu2.EXE by itself in the current folder, even
  // where the file system tells upper from lower case.
  EXPECT_EQ(Run({"show", "--format", "ksr"}).status, 0);

  ASSERT_TRUE(QFile::rename(Path("eu2.EXE"), Path("Game.exe")));
  const QString settings = WriteSettings("T\r\nAllowMerchants;land;1\r\n");
  // Game.exe is not a name that is looked for, so it has to be given. The backup takes its name
  // from the executable, Game.backup.exe, and is not fixed to EU2.backup.exe.
  const Result r = Run({"apply", "-g", Path("Game.exe"), settings});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.startsWith("Original Game.exe is copied to Game.backup.exe\n"));
  EXPECT_EQ(ReadFile(Path("Game.backup.exe")), original);
}

}  // namespace
}  // namespace orvandel::testing
