#include "app/game_files.h"

#include <QDir>
#include <QFileInfo>

#include "core/ascii.h"
#include "core/game_names.h"
#include "files/paths.h"

namespace orvandel {
namespace {

// "Game.exe" is backed up as "Game.backup.exe" beside it, "Game" as "Game.backup";
// the game's own name, in any letter case, as "EU2.backup.exe".
QString BackupNameOf(const QString& name) {
  if (LowerAscii(name) == LowerAscii(kGameExe)) return kGameBackup;
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? name.left(dot) + ".backup" + name.mid(dot) : name + ".backup";
}

}  // namespace

GameFiles ResolveGame(const QString& game) {
  // Its dots kept where they follow a link: the system resolves them.
  const QString given = FullPath(game.isEmpty() ? QDir::currentPath() : game);
  GameFiles files;
  const QFileInfo info(given);
  const bool folderGiven = info.isDir();
  const QString givenFolder = folderGiven ? given : info.path();
  files.shownExe = JoinIgnoringCase(givenFolder, folderGiven ? QString(kGameExe) : info.fileName());
  files.exeName = folderGiven ? QString(kGameExe) : QFileInfo(files.shownExe).fileName();

  // Found once, as the system finds it: every later step works on this.
  const QFileInfo real(WrittenPath(files.shownExe));
  files.folder = real.path();
  files.exe = JoinIgnoringCase(files.folder, real.fileName());
  files.backupName = BackupNameOf(real.fileName());
  files.backup = JoinIgnoringCase(files.folder, files.backupName);

  if (!IsSameFile(givenFolder, files.folder)) {
    files.backupBesideLink = JoinIgnoringCase(givenFolder, BackupNameOf(files.exeName));
  }
  return files;
}

std::optional<QString> GameFileWrittenBy(const GameFiles& files, const QString& path) {
  const QString written = WrittenPath(path);
  // Where the system cannot tell (a path it cannot compare), the name may
  // be the game's, and is refused as such.
  const auto reaches = [&written](const QString& name) {
    return !name.isEmpty() && (CompareFiles(written, name) != Sameness::kDifferent ||
                               CompareEntriesIgnoringCase(written, name) != Sameness::kDifferent);
  };
  // The name the game was given by too: another entry of that name, in
  // another letter case, would be taken for the game there.
  for (const QString& exe : {files.exe, files.shownExe}) {
    if (reaches(exe)) return files.exe;
  }
  if (reaches(files.backup)) return files.backup;
  // Every other name under which a backup of this game is looked for: under
  // the backup name of the name given, beside the real file and beside a link.
  const QString givenBackupName = BackupNameOf(files.exeName);
  for (const QString& backup :
       {JoinIgnoringCase(files.folder, givenBackupName), files.backupBesideLink}) {
    if (reaches(backup)) return backup;
  }
  return std::nullopt;
}

Status GameFileRefusal(const GameFiles& files, const QString& path) {
  const std::optional<QString> gameFile = GameFileWrittenBy(files, path);
  if (!gameFile) return Status::Done();
  const bool game = *gameFile == files.exe;
  const bool itself = IsSameFile(WrittenPath(path), *gameFile);
  using Kind = Status::Kind;
  const Kind kind = itself ? (game ? Kind::kOutputIsGame : Kind::kOutputIsBackup)
                           : (game ? Kind::kOutputTakenForGame : Kind::kOutputTakenForBackup);
  return Status(kind, FullPath(path), {}, 0, FullPath(*gameFile));
}

}  // namespace orvandel
