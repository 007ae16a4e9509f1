#include "app/game_files.h"

#include <QDir>
#include <QFileInfo>

#include "core/game_names.h"
#include "files/whole_file.h"

namespace orvandel {

GameFiles GameInFolder(const QString& folder) {
  return {JoinIgnoringCase(folder, kGameExe), JoinIgnoringCase(folder, kGameBackup), kGameExe,
          kGameBackup};
}

GameFiles LocateGame(const QString& game) {
  const QString given = game.isEmpty() ? QDir::currentPath() : game;
  const QFileInfo info(given);
  if (info.isDir()) return GameInFolder(given);
  // "Game.exe" is backed up as "Game.backup.exe" beside it, "Game" as "Game.backup".
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf('.');
  const QString backupName =
      dot > 0 ? name.left(dot) + ".backup" + name.mid(dot) : name + ".backup";
  return {given, JoinIgnoringCase(info.absolutePath(), backupName), name, backupName};
}

std::optional<QString> GameFileWrittenBy(const GameFiles& files, const QString& path) {
  const QString written = WrittenPath(path);
  for (const QString& file : {files.exe, files.backup}) {
    // A game given by a link is reached by its own name and by its target's.
    for (const QString& name : {FullPath(file), WrittenPath(file)}) {
      if (IsSameFile(written, name) || IsSameEntryIgnoringCase(written, name)) return file;
    }
  }
  return std::nullopt;
}

}  // namespace orvandel
