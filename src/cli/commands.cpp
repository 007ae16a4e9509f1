/*
 * Turns the program's arguments into one command's run and its exit status. RunArguments answers
 * help and the version itself or looks the command up in kCommands; RunCommand then parses the
 * remaining words with that command's own options and calls its run function. The run functions
 * resolve the game's files, leave the work to the application layer and print the result on
 * standard output, while failures go through a reporter. A run function that returns kUsageError
 * has printed its own message, and RunCommand adds the usage below it. Run finishes standard
 * output last, because lost output turns an otherwise good status into a failed write.
 */
#include "cli/commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

#include "app/game_files.h"
#include "app/game_image.h"
#include "app/restore_game.h"
#include "app/settings_file_apply.h"
#include "cli/console_reporter.h"
#include "cli/exit_status.h"
#include "cli/json_report.h"
#include "cli/show_format.h"
#include "files/console.h"
#include "files/paths.h"
#include "files/replace.h"
#include "files/stream_file.h"
#include "settings/settings_checker.h"
#include "settings/settings_reader.h"
#include "settings/settings_writer.h"

namespace orvandel::cli {
namespace {

// A row of kCommands. Plain function pointers are enough, as the run functions are free functions
// and the lambdas that add options capture nothing.
struct Command {
  const char* name;
  const char* summary;
  const char* arguments;  // after the command's name, for the usage line
  // Entered after a successful parse, with --help already answered. It may read the values of just
  // those options that addOptions registered, since the parser knows no others.
  int (*run)(QCommandLineParser& parser);
  // Called before the parse: an option added later would be refused as unknown.
  void (*addOptions)(QCommandLineParser& parser);
};

// One object serves to register the option and to read it. It has no default value, so ResolveGame
// gets an empty string when the option is not given.
const QCommandLineOption kGame({"g", "game"},
                               "The game folder, or the game executable's path (default: the "
                               "current directory).",
                               "GAME");
const QCommandLineOption kFormat("format", "Output format: table (default), ksr or json.", "FORMAT",
                                 "table");
// Without a default value, an empty result means either not given or given empty; RunExport tells
// the two apart with isSet.
const QCommandLineOption kOutput({"o", "output"},
                                 "Write to FILE instead of standard output: a file is replaced "
                                 "in one step, a device or a pipe written directly; - is "
                                 "standard output.",
                                 "FILE");
const QCommandLineOption kDryRun("dry-run",
                                 "Show what would change, and whether the backup would be made "
                                 "first, and write nothing; a refusal the real run would meet "
                                 "that can be known without writing exits as it would.");
const QCommandLineOption kJson("json",
                               "Print one JSON object on standard output instead of lines (see "
                               "the manual); errors still go to standard error.");
const QCommandLineOption kStrict("strict",
                                 "Refuse a settings file in which check finds anything (exit "
                                 "status 1, the findings on standard error), before the game is "
                                 "read.");
// The default is text like a typed value, so both take the same path through WaitForOtherPrograms.
const QCommandLineOption kWait("wait",
                               "While another program is changing the game, wait for it up to "
                               "SECONDS (default: 60; 0: do not wait), then give up with exit "
                               "status 5, nothing written.",
                               "SECONDS", "60");

// The wait for another program's lock of the game folder that --wait asks
// for, told of on standard error once it lasts; nothing after a usage error.
std::optional<LockWait> WaitForOtherPrograms(const QCommandLineParser& parser,
                                             const GameFiles& files) {
  bool number = false;
  const double seconds = parser.value(kWait).toDouble(&number);
  // Up to a day: a longer wait is a mistake, not a plan.
  constexpr double kLongest = 24 * 60 * 60;
  if (!number || !(seconds >= 0 && seconds <= kLongest)) {
    PrintError("--wait takes a number of seconds from 0 to 86400, not '" + parser.value(kWait) +
               "'");
    return std::nullopt;
  }
  LockWait wait;
  // Multiplied before the cast, so that fractions of a second count: 1.5 becomes 1500 ms. The
  // bound checked above keeps the product at 86400000 or less.
  wait.limit = std::chrono::milliseconds(static_cast<qint64>(seconds * 1000));
  const QString name = QFileInfo(files.exe).fileName();
  // The name is captured by value because the callback is called after this function has returned.
  wait.onWaiting = [name] { PrintError("waiting for another program that is changing " + name); };
  return wait;
}

// One takes the singular, zero the plural: "1 effect", "0 effects".
QString Plural(qsizetype n, const char* one, const char* many) {
  return QString::number(n) + " " + (n == 1 ? one : many);
}

QString Setting(ResearchField field, std::int32_t level) {
  return Word(field) + " " + ShownLevel(level);
}

// A full path as the system writes it: with backslashes on Windows.
QString ShownPath(const QString& name) { return QDir::toNativeSeparators(FullPath(name)); }

// The game as its user named it, and where the links lead where that is
// another file: that one is what was written.
QString ShownGame(const GameFiles& files) {
  const QString named = ShownPath(files.shownExe);
  // The typed name is made a full path first, so that a relative name of the very same file is not
  // told as a link.
  if (FullPath(files.shownExe) == files.exe) return named;
  return named + " (the links lead to " + ShownPath(files.exe) + ")";
}

// The one SETTINGS argument of apply and check.
std::optional<QString> OneSettingsFile(const QCommandLineParser& parser, const QString& command) {
  // Nothing is returned unless exactly one argument was given. The message is printed here, and
  // the caller just passes kUsageError on.
  const QStringList positional = parser.positionalArguments();
  if (positional.size() == 1) return positional.front();
  PrintError(command +
             (positional.isEmpty() ? " needs a SETTINGS file" : " takes one SETTINGS file"));
  return std::nullopt;
}

// Why a backup is left out of the comparison, for show.
QString BackupProblem(const Status& problem) {
  if (problem.kind == Status::Kind::kBackupNoCopy) return "no copy of this game: " + problem.reason;
  return "cannot be read: " + problem.reason;
}

// What export writes and show --format ksr prints.
QByteArray ExportText(const EditState& game, const GameFiles& files) {
  return WriteSettingsText(game.Effects, ExportTitle(files.exeName));
}

// -- show ------------------------------------------------------------------

int RunShow(QCommandLineParser& parser) {
  // The format is checked before the game is looked for, so a mistyped one costs no scan and is
  // told even where there is no game.
  const QString format = parser.value(kFormat);
  if (format != "table" && format != "ksr" && format != "json") {
    PrintError("unknown format '" + format + "': use table, ksr or json");
    return kUsageError;
  }
  ConsoleReporter reporter;
  const GameFiles files = ResolveGame(parser.value(kGame));
  // Neither file is read whole: only shown, the game is scanned from its first
  // bytes and compared with the backup chunk by chunk.
  Result<GameOnDisk> game = ScanGameOnDisk(files.exe);
  if (!game) return ExitStatusOf(Reported(game.status(), reporter));
  // This format carries the settings alone, so it returns before the backup is examined, and no
  // trouble with the backup can stop it.
  if (format == "ksr") {
    Print(ExportText(game->state, files));
    return kDone;
  }
  // Two kinds of failure are kept apart: a failed result ends the command, while a problem of the
  // backup itself comes inside the view and is shown beside the game's settings.
  const Result<BackupView> backup = ExamineBackup(*game, files);
  if (!backup) return ExitStatusOf(Reported(backup.status(), reporter));
  // Comes before the view is built, so that what the backup tells of the layout is part of what is
  // shown.
  TakeLayoutFromBackup(game->state, *backup);
  // Absence is told field by field: an empty path for no backup found, a null pointer for no
  // original to compare with, an empty text for no problem.
  const GameView view{ShownPath(files.shownExe), game->state,
                      !backup->found ? QString() : ShownPath(files.backup),
                      backup->original ? &*backup->original : nullptr,
                      backup->problem.IsDone() ? QString() : BackupProblem(backup->problem)};
  Print(format == "json" ? FormatJson(view) : FormatTable(view));
  return kDone;
}

// -- export ----------------------------------------------------------------

// Refuses an output that would write over the game executable or its backup,
// the files no command may lose: done where `output` spares the game.
Status OutputRefusal(const QString& output, const GameFiles& files) {
  // Reachability is asked only after a refusal, as it can do no more than change the reason given:
  // an output that cannot be reached is told as a failed write, not as a clash with the game.
  const Status refusal = GameFileRefusal(files, output);
  if (refusal.IsDone()) return refusal;
  // Where the system could not compare the output with the game because
  // this user may not reach it, the write fails for that reason anyway.
  if (const Status reach = Reachable(output); !reach.IsDone()) {
    // Keeps the reason found but gives it the kind and path of a failed write, which decide the
    // message and the exit status.
    return reach.As(Status::Kind::kCannotWrite, FullPath(output));
  }
  return refusal;
}

// The output is vetted before the game is scanned, and the whole text is in memory before the
// output is written. A game that cannot be read therefore leaves an existing output file as it
// was.
int RunExport(QCommandLineParser& parser) {
  const QString output = parser.value(kOutput);
  // An empty value would silently mean standard output.
  if (parser.isSet(kOutput) && output.isEmpty()) {
    PrintError("empty output path: give a file name (- is standard output)");
    return kUsageError;
  }
  ConsoleReporter reporter;
  const GameFiles files = ResolveGame(parser.value(kGame));
  // No -o and "-o -" mean the same from here on; an explicitly empty value has been refused above.
  const bool toStandardOutput = output.isEmpty() || output == "-";
  if (!toStandardOutput) {
    if (const Status refused = OutputRefusal(output, files); !refused.IsDone()) {
      return ExitStatusOf(Reported(refused, reporter));
    }
  }
  // Only its settings are written out: the game is scanned from its first bytes.
  const Result<GameOnDisk> game = ScanGameOnDisk(files.exe);
  if (!game) return ExitStatusOf(Reported(game.status(), reporter));
  const QByteArray text = ExportText(game->state, files);
  if (toStandardOutput) {
    Print(text);
    return kDone;
  }
  // The status is kept after it is reported, because a held output needs another exit status than
  // a held game.
  const Status written = Reported(WriteOutputFile(output, text), reporter);
  // Another program's file held open is no busy game: it is not written.
  return written.IsHeld() ? kCannotWrite : ExitStatusOf(written);
}

// -- apply -----------------------------------------------------------------

// A finding of check's, as check prints it: the settings named as given.
QString FindingLine(const QString& settings, const SettingsFinding& f) {
  return settings + (f.line > 0 ? ":" + QString::number(f.line) : QString()) + ": " + f.message;
}

// Usage errors return before any JSON is begun. After them the work runs inside a lambda, so that
// each of its early returns still reaches the one place at the end that prints the JSON object.
int RunApply(QCommandLineParser& parser) {
  const std::optional<QString> settingsFile = OneSettingsFile(parser, "apply");
  if (!settingsFile) return kUsageError;
  const QString& settings = *settingsFile;
  const bool json = parser.isSet(kJson);
  ConsoleReporter reporter(json);
  const GameFiles files = ResolveGame(parser.value(kGame));
  const bool dryRun = parser.isSet(kDryRun);
  // Checked before the settings are read, so that a wrong --wait does not first use up standard
  // input.
  const std::optional<LockWait> wait = WaitForOtherPrograms(parser, files);
  if (!wait) return kUsageError;
  // Standard output takes either the lines or the JSON.
  const auto line = [json](const QString& text) {
    if (!json) PrintLine(text);
  };
  // Looked up before the work, which may make the backup: the same test repeated afterwards tells
  // whether this run made it.
  const bool backupThere = IsExistingFile(files.backup);
  // Filled before anything can fail, so that the JSON of a failed run still names the game and the
  // settings.
  QJsonObject report{{"game", ShownPath(files.shownExe)},
                     {"gameFile", ShownPath(files.exe)},
                     {"settings", settings},
                     {"dryRun", dryRun}};
  // Kept outside the lambda because the JSON is written after the lambda's own results are gone.
  std::vector<EffectChange> changes;
  const int status = [&]() -> int {
    // Read before the game's folder is locked: standard input may wait for a
    // person or another program, and no apply of theirs may wait for it.
    const Result<QByteArray> content = ReadSettingsInput(settings);
    if (!content) return ExitStatusOf(Reported(content.status(), reporter));
    const std::vector<SettingsFinding> findings = CheckSettingsText(*content);
    // Entered without --strict too: the findings then inform but stop nothing.
    report.insert("findings", FindingsJson(*content, findings));
    // Returns before ApplySettingsText, so a refusal neither waits for the lock nor reads the
    // game.
    if (parser.isSet(kStrict) && !findings.empty()) {
      // Sent through the reporter and not printed directly, so that Errors() can hand them to the
      // JSON as well.
      for (const SettingsFinding& f : findings) reporter.Error(FindingLine(settings, f));
      reporter.Error(Plural(static_cast<qsizetype>(findings.size()), "problem", "problems") +
                     " found (--strict); nothing written");
      return kProblemsFound;
    }
    const Result<SettingsFileOutcome> applied =
        ApplySettingsText(files, *content, dryRun, reporter, *wait);
    // Having a value and being Ok are separate questions: a change made but not confirmed carries
    // both its changes and a failure.
    if (applied.HasValue()) changes = applied->changes;
    // A change made but not confirmed is still told, change by change.
    if (!applied.Ok() && applied.status().kind != Status::Kind::kChangedUnconfirmed) {
      // Not passed through Reported: ApplySettingsText was given the reporter and tells its
      // failures itself.
      return ExitStatusOf(applied.status());
    }
    // Relies on kChangedUnconfirmed coming with a value, since that is the one failure that gets
    // this far.
    const SettingsFileOutcome& outcome = *applied;
    // As the real run's notice comes first.
    if (dryRun && !outcome.changes.empty() && !backupThere) {
      line("Original " + files.exeName + " would be copied to " + files.backupName + " first");
    }
    for (const EffectChange& c : outcome.changes) {
      line(KeyOf(c.effect) + ": " + Setting(c.fieldBefore, c.levelBefore) + " -> " +
           Setting(c.fieldAfter, c.levelAfter));
    }
    // No failure: the run goes on to its summary and keeps the status of the apply. The hint
    // repeats the settings argument in a form that can be typed again.
    if (outcome.keysFound == 0) {
      // A stream is gone once read: check tells why when given the same text.
      const QString check =
          IsStreamName(settings)     ? "orvandel-cli check tells why, given the same settings"
          : settings.startsWith('-') ? "orvandel-cli check -- " + ShellWord(settings) + " tells why"
                                     : "orvandel-cli check " + ShellWord(settings) + " tells why";
      line(settings + ": no settings key found; " + check);
    }
    const qsizetype n = outcome.changes.size();
    if (dryRun) {
      line(Plural(n, "effect", "effects") + " would change; nothing written (dry run)");
    } else if (n == 0) {
      // Zero gets its own line, because the executable was not written and "changed in" would say
      // otherwise.
      line("0 effects changed; " + files.exeName + " not written");
    } else {
      line(Plural(n, "effect", "effects") + " changed in " + ShownGame(files));
    }
    // Not simply kDone: an unconfirmed change has been told line by line above, yet must keep its
    // own exit status.
    return ExitStatusOf(applied.status());
  }();
  if (json) {
    // Asked of the disk and not of the outcome, so it also holds when the backup was made and a
    // later step failed.
    const bool backupMade = !backupThere && IsExistingFile(files.backup);
    report.insert("changes", ChangesJson(changes));
    // JSON null when there is no backup, neither from before nor from this run.
    report.insert("backup", backupThere || backupMade
                                ? QJsonValue(QJsonObject{{"path", ShownPath(files.backup)},
                                                         {"made", backupMade}})
                                : QJsonValue());
    // Meets the same conditions as the dry run's line about the copy; the two must change
    // together.
    report.insert("wouldMakeBackup", dryRun && !backupThere && !changes.empty());
    Print(JsonText(report, status, reporter.Errors()));
  }
  return status;
}

// -- check -----------------------------------------------------------------

int RunCheck(QCommandLineParser& parser) {
  const std::optional<QString> settingsFile = OneSettingsFile(parser, "check");
  if (!settingsFile) return kUsageError;
  const QString& settings = *settingsFile;
  const bool json = parser.isSet(kJson);
  ConsoleReporter reporter(json);
  const Result<QByteArray> content = ReadSettingsInput(settings);
  // Empty also when the settings could not be read, so an empty list alone does not mean that no
  // problem was found.
  const std::vector<SettingsFinding> findings =
      content ? CheckSettingsText(*content) : std::vector<SettingsFinding>{};
  // The read is judged first; otherwise an unreadable file, with its empty list, would end as
  // kDone.
  const int status = !content           ? ExitStatusOf(Reported(content.status(), reporter))
                     : findings.empty() ? kDone
                                        : kProblemsFound;
  if (json) {
    const QJsonObject report{
        {"settings", settings},
        {"findings", content ? FindingsJson(*content, findings) : QJsonArray()}};
    Print(JsonText(report, status, reporter.Errors()));
    return status;
  }
  // The failure has been reported while the status was worked out, so there is nothing more to
  // print.
  if (!content) return status;
  for (const SettingsFinding& f : findings) PrintLine(FindingLine(settings, f));
  if (findings.empty()) {
    PrintLine("no problems found");
  } else {
    PrintLine(Plural(static_cast<qsizetype>(findings.size()), "problem", "problems") + " found");
  }
  return status;
}

// -- restore ---------------------------------------------------------------

int RunRestore(QCommandLineParser& parser) {
  // Neither the settings nor an option can limit what is put back: the whole content comes from
  // the backup that ResolveGame names.
  const GameFiles files = ResolveGame(parser.value(kGame));
  const std::optional<LockWait> wait = WaitForOtherPrograms(parser, files);
  if (!wait) return kUsageError;
  const bool json = parser.isSet(kJson);
  RestoreReporter reporter(files.backup, json);
  const Status outcome = RestoreGame(files, reporter, *wait);
  // An unconfirmed change counts as restored, since the bytes are in place; the exit status alone
  // carries the doubt.
  const bool restored = outcome.IsDone() || outcome.kind == Status::Kind::kChangedUnconfirmed;
  const int status = ExitStatusOf(outcome);
  // Other failures print nothing on standard output in the line form: RestoreGame has told them
  // through the reporter.
  if (json) {
    const QJsonObject report{{"game", ShownPath(files.shownExe)},
                             {"gameFile", ShownPath(files.exe)},
                             {"backup", ShownPath(files.backup)},
                             {"restored", restored},
                             {"alreadyRestored", outcome.kind == Status::Kind::kAlreadyDone}};
    Print(JsonText(report, status, reporter.Errors()));
  } else if (restored) {
    PrintLine("Restored " + ShownGame(files) + " from " + ShownPath(files.backup));
  } else if (outcome.kind == Status::Kind::kAlreadyDone) {
    PrintLine(ShownGame(files) + " already holds the backup's bytes; nothing written");
  }
  return status;
}

// The order here is the order in the help. A new row is found by FindCommand and listed by Help
// and HelpOfHelp without more work, but a command that takes positional arguments must also be
// excepted in RunCommand. help has no row, because RunArguments handles it before the lookup.
const Command kCommands[] = {
    {"show", "Show the 26 research requirements of a game executable",
     "[-g GAME] [--format table|ksr|json]", RunShow,
     [](QCommandLineParser& p) {
       p.addOption(kGame);
       p.addOption(kFormat);
     }},
    {"export", "Save the requirements as a settings file", "[-g GAME] [-o FILE]", RunExport,
     [](QCommandLineParser& p) {
       p.addOption(kGame);
       p.addOption(kOutput);
     }},
    {"apply", "Apply a settings file to a game executable",
     "[-g GAME] [--dry-run] [--strict] [--json] [--wait SECONDS] SETTINGS", RunApply,
     [](QCommandLineParser& p) {
       p.addOption(kGame);
       p.addOption(kDryRun);
       p.addOption(kStrict);
       p.addOption(kJson);
       p.addOption(kWait);
       p.addPositionalArgument("SETTINGS",
                               "The settings file (.ksr) to apply; - reads standard input.");
     }},
    {"check", "Tell what the settings reader would skip or change silently", "[--json] SETTINGS",
     RunCheck,
     [](QCommandLineParser& p) {
       p.addOption(kJson);
       p.addPositionalArgument("SETTINGS",
                               "The settings file (.ksr) to check; - reads standard input.");
     }},
    {"restore", "Put the backup's bytes back into the game executable",
     "[-g GAME] [--json] [--wait SECONDS]", RunRestore,
     [](QCommandLineParser& p) {
       p.addOption(kGame);
       p.addOption(kJson);
       p.addOption(kWait);
     }},
};

QString Usage() {
  return "Usage: orvandel-cli COMMAND [OPTIONS]\n"
         "       orvandel-cli help [COMMAND] | --help | --version\n";
}

QString CommandUsage(const Command& command) {
  return "Usage: orvandel-cli " + QString(command.name) + " " + command.arguments + "\n";
}

constexpr char kHelpHint[] = "Run 'orvandel-cli help' for the commands and their options.\n";

QString CommandHelpHint(const Command& command) {
  return "Run 'orvandel-cli help " + QString(command.name) + "' for its options.\n";
}

// help's own help, in the form the other commands' help takes.
QString HelpOfHelp() {
  QString commands;
  // The separator goes before each name but the first, which is recognised by the text still being
  // empty.
  for (const Command& c : kCommands) commands += QString(commands.isEmpty() ? "" : ", ") + c.name;
  return "Usage: orvandel-cli help [COMMAND]\n"
         "Show the commands, or a command's help: help COMMAND is COMMAND --help\n\n"
         "Arguments:\n"
         "  COMMAND  The command whose help to show: " +
         commands + "\n           or help.\n";
}

QString Help() {
  QString text =
      "Usage: orvandel-cli COMMAND [OPTIONS]\n"
      "Shows and changes the research requirements of the game executable EU2.exe.\n\n"
      "Commands:\n";
  for (const Command& c : kCommands) {
    // Padding to 9 lines the summaries up with the help row written by hand below: "show" gets 5
    // spaces, "restore" 2. A name of 9 letters or more would run into its summary.
    text += "  " + QString(c.name).leftJustified(9) + c.summary + "\n";
  }
  text +=
      "  help     Show this help, or a command's help after its name\n"
      "\nOptions:\n"
      "  -h, --help     Show this help, or a command's help after its name.\n"
      "  -v, --version  Show the version.\n\n"
      "Run 'orvandel-cli help COMMAND' for a command's options. Options take their value\n"
      "as the next word or joined: -g GAME, -gGAME, --game GAME, --game=GAME.\n"
      "\nExit status:\n"
      "  0  done (check: no problems found)\n"
      "  1  check found problems, or apply --strict refused the file; nothing written\n"
      "  2  usage error; nothing written\n"
      "  3  an input cannot be read or used, or a write is refused; nothing written\n"
      "  4  a file or standard output cannot be written, or the game's folder cannot be\n"
      "     locked; nothing changed (a file keeps its old content)\n"
      "  5  another program held the game (its lock for the whole --wait, or the game\n"
      "     running); nothing changed: try again\n"
      "  6  the file is changed, but the system did not confirm that the change is on\n"
      "     the disk\n";
  return text;
}

// The usage and where to read more, after a usage error's message.
void PrintUsage(const QString& usage, const QString& hint) {
  // The text is passed as an argument and not as the format, so a percent sign in it is printed as
  // it stands.
  std::fprintf(stderr, "%s", ConsoleBytes(usage + hint).constData());
}

// Returns the status so that a caller can tell the error and leave in one statement.
int UsageError(const QString& message, const QString& usage, const QString& hint = kHelpHint) {
  PrintError(message);
  PrintUsage(usage, hint);
  return kUsageError;
}

// An option as it was typed: the parser names it without its dashes. One
// letter stands for a short option unless it was typed after two dashes.
QString TypedOption(const QString& name, const QStringList& words) {
  if (name.size() > 1) return "--" + name;
  for (const QString& word : words) {
    // Words after "--" are arguments and not options, so they say nothing of how an option was
    // typed.
    if (word == "--") break;
    if (word == "--" + name || word.startsWith("--" + name + "=")) return "--" + name;
  }
  return "-" + name;
}

// The parser's own errors in this program's words.
QString ParserError(const QCommandLineParser& parser, const QStringList& words) {
  // These match the parser's English messages, and the captured name already has its dashes as
  // typed. Names from unknownOptionNames have none, which is why they go through TypedOption. A
  // message that fits no case is passed on unchanged.
  static const QRegularExpression missing("^Missing value after '(.*)'\\.$");
  static const QRegularExpression unexpected("^Unexpected value after '(.*)'\\.$");
  const QString text = parser.errorText();
  if (const QRegularExpressionMatch m = missing.match(text); m.hasMatch()) {
    return "option '" + m.captured(1) + "' needs a value";
  }
  if (const QRegularExpressionMatch m = unexpected.match(text); m.hasMatch()) {
    return "option '" + m.captured(1) + "' takes no value";
  }
  if (!parser.unknownOptionNames().isEmpty()) {
    return "unknown option '" + TypedOption(parser.unknownOptionNames().front(), words) + "'";
  }
  return text;
}

// The name must match in full and in case. The pointer leads into kCommands and stays valid for
// the whole run; null means no such command.
const Command* FindCommand(const QString& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// A command on the words after its name.
int RunCommand(const Command& command, const QString& program, const QStringList& words) {
  const QString usage = CommandUsage(command);
  const QString hint = CommandHelpHint(command);
  QCommandLineParser parser;
  parser.setApplicationDescription(command.summary);
  // Values joined to their option too, as other tools take them: -gGAME, -oFILE.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  // An ordinary option, and parse() in place of process(), leave printing and exiting to this
  // function, so that Run can still finish standard output.
  const QCommandLineOption help({"h", "help"}, "Show this help.");
  parser.addOption(help);
  command.addOptions(parser);
  // The parser skips the first string as the program's name, so the command's name is joined to it
  // and does not turn up as an argument.
  if (!parser.parse(QStringList(program + " " + command.name) + words)) {
    return UsageError(ParserError(parser, words), usage, hint);
  }
  // Comes before the checks of arguments and values, so "show --help extra" still gets its help;
  // an option that does not parse has already won over it.
  if (parser.isSet(help)) {
    QString text = parser.helpText();
    // Puts this command's usage in place of the parser's own. The pattern is anchored to the start
    // of the text and stops before the line's end, hence the trimmed usage without its newline.
    text.replace(QRegularExpression("^Usage: [^\\n]*"), usage.trimmed());
    Print(ConsoleBytes(text));
    return kDone;
  }
  // apply and check count their own arguments in OneSettingsFile.
  if (command.run != RunApply && command.run != RunCheck &&
      !parser.positionalArguments().isEmpty()) {
    return UsageError("unexpected argument '" + parser.positionalArguments().front() + "'", usage,
                      hint);
  }
  // An empty value would silently mean the current directory.
  const QStringList given = parser.optionNames();
  // optionNames holds the name as typed, so both spellings are tested. The test also keeps kGame
  // from being asked of a parser that never got it, as for check.
  if ((given.contains("g") || given.contains("game")) && parser.value(kGame).isEmpty()) {
    return UsageError(
        "empty game path: give the game folder or executable (. is the current folder)", usage,
        hint);
  }
  const int status = command.run(parser);
  // Run functions print the message alone; the usage is added here because they do not know their
  // row in kCommands.
  if (status == kUsageError) PrintUsage(usage, hint);
  return status;
}

// help, or help COMMAND as COMMAND --help.
int RunHelp(const QStringList& arguments) {
  // The list still begins with the program's name and "help", so two words mean a bare help and
  // the command's name is at index 2.
  if (arguments.size() == 2) {
    Print(ConsoleBytes(Help()));
    return kDone;
  }
  if (arguments.size() > 3) return UsageError("help takes one COMMAND", Usage());
  if (arguments[2] == "help" || arguments[2] == "-h" || arguments[2] == "--help") {
    Print(ConsoleBytes(HelpOfHelp()));
    return kDone;
  }
  const Command* command = FindCommand(arguments[2]);
  if (!command) return UsageError("unknown command '" + arguments[2] + "'", Usage());
  // Goes the way of COMMAND --help, so that the two cannot come to differ.
  return RunCommand(*command, arguments[0], {"--help"});
}

int RunArguments(const QStringList& arguments) {
  if (arguments.size() < 2) return UsageError("no command given", Usage());
  const QString first = arguments[1];
  if (first == "help") return RunHelp(arguments);
  if (first == "-h" || first == "--help") {
    Print(ConsoleBytes(Help()));
    return kDone;
  }
  if (first == "-v" || first == "--version") {
    PrintLine("orvandel-cli " + QCoreApplication::applicationVersion());
    return kDone;
  }
  if (const Command* command = FindCommand(first)) {
    // mid(2) drops the program's name and the command; an empty rest is fine.
    return RunCommand(*command, arguments[0], arguments.mid(2));
  }
  return UsageError(
      first.startsWith('-') ? "unknown option '" + first + "'" : "unknown command '" + first + "'",
      Usage());
}

}  // namespace

int Run(const QStringList& arguments) {
  const int status = RunArguments(arguments);
  // Output lost on the way is a failed write, also after a command that did its work.
  if (!FinishStandardOutput() && (status == kDone || status == kProblemsFound)) {
    return kCannotWrite;
  }
  return status;
}

}  // namespace orvandel::cli
