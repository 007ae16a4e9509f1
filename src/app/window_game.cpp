#include "app/window_game.h"

#include <QDir>
#include <QFileInfo>

#include "app/game_files.h"
#include "app/silent_run.h"
#include "core/game_names.h"
#include "files/paths.h"

namespace orvandel {
namespace {

constexpr char kShortGameOption[] = "-g";
constexpr char kLongGameOption[] = "--game";
constexpr char kLongGameOptionWithValue[] = "--game=";
constexpr char kEndOfOptions[] = "--";

GamePlan Plan(GamePlan::Action action, const QString& folder, Status refusal = {}) {
  GamePlan plan;
  plan.action = action;
  plan.folder = folder;
  plan.refusal = std::move(refusal);
  return plan;
}
GamePlan Open(const QString& folder) { return Plan(GamePlan::Action::kOpen, folder); }
GamePlan Refuse(Status refusal) { return Plan(GamePlan::Action::kRefuse, {}, std::move(refusal)); }

bool SameFolder(const QString& a, const QString& b) {
  const QString canonical = QFileInfo(a).canonicalFilePath();
  return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// -g takes a game folder or the game's EU2.exe. The window's messages all
// name EU2.exe, so a game executable of another name is refused rather than
// worked on under a name that is not its own.
GamePlan PlanGivenGame(const QString& given) {
  const QFileInfo info(given);
  const QString full = FullPath(given);
  const bool namedLikeTheGame = info.fileName().compare(kGameExe, Qt::CaseInsensitive) == 0;
  if (info.isDir() || (!info.exists() && !namedLikeTheGame)) return Open(full);
  const QString folder = QFileInfo(full).path();
  if (!info.exists()) return Open(folder);
  // Of two spellings of the name the start-up reads one; the other is not it.
  // Where names match in any letter case, every spelling is that one file.
  if (IsSameFile(ResolveGame(folder).shownExe, full)) return Open(folder);
  return Refuse(Status(Status::Kind::kNotTheGameFile, full));
}

GamePlan PlanInstalledGame(bool silent, const QString& remembered) {
  if (silent) {
    return remembered.isEmpty() ? Refuse(Status(Status::Kind::kNoGameChosen)) : Open(remembered);
  }
  GamePlan plan = !remembered.isEmpty() && HoldsGame(remembered)
                      ? Open(remembered)
                      : Plan(GamePlan::Action::kAsk,
                             QFileInfo(remembered).isDir() ? remembered : QDir::homePath());
  plan.remembers = true;
  return plan;
}

}  // namespace

WindowArguments ParseWindowArguments(const QStringList& arguments) {
  WindowArguments parsed;
  parsed.firstArgument = arguments.value(0);
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == kEndOfOptions) break;
    std::optional<QString> value;
    if (argument == kShortGameOption || argument == kLongGameOption) {
      if (i + 1 < arguments.size()) value = arguments[++i];
    } else if (argument.startsWith(kLongGameOptionWithValue)) {
      value = argument.mid(QString(kLongGameOptionWithValue).size());
    } else {
      continue;
    }
    parsed.gameWithoutValue = !value || value->isEmpty();
    parsed.game = parsed.gameWithoutValue ? std::nullopt : value;
  }
  return parsed;
}

QString ProgramFolder(const QString& invokedPath, const QString& applicationFilePath) {
  const QFileInfo invoked(invokedPath);
  // argv[0] is whatever the starter put there; only a link to this very
  // program counts.
  if (!invokedPath.isEmpty() && invoked.isSymLink() &&
      invoked.canonicalFilePath() == QFileInfo(applicationFilePath).canonicalFilePath()) {
    const QString folder = invoked.absolutePath();
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? folder : canonical;
  }
  return QFileInfo(applicationFilePath).path();
}

GamePlan PlanWindowGame(const WindowStart& start, const QString& rememberedFolder) {
  const WindowArguments arguments = ParseWindowArguments(start.arguments);
  const bool installed = SameFolder(start.programFolder, start.installFolder);
  GamePlan plan;
  if (arguments.gameWithoutValue) {
    plan = Refuse(Status(Status::Kind::kNoGameGiven));
  } else if (arguments.game) {
    plan = PlanGivenGame(*arguments.game);
  } else if (!installed) {
    plan = Open(start.programFolder);
  } else {
    plan = PlanInstalledGame(IsSilentSwitch(arguments.firstArgument), rememberedFolder);
  }
  plan.installed = installed;
  return plan;
}

bool HoldsGame(const QString& folder) { return IsExistingFile(ResolveGame(folder).exe); }

}  // namespace orvandel
