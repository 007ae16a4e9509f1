#include "app/game_files.h"

#include <QDir>
#include <QFileInfo>

#include "files/whole_file.h"

namespace orvandel {

QString BackupInFolder(const QString& exeDir) { return JoinIgnoringCase(exeDir, kBackupName); }

GameFiles LocateGame(const QString& game) {
  const QString given = game.isEmpty() ? QDir::currentPath() : game;
  const QFileInfo info(given);
  if (info.isDir()) {
    // Created, when missing, under the name the apply writes.
    return {JoinIgnoringCase(given, "EU2.exe"), BackupInFolder(given), "EU2.exe", kBackupName};
  }
  // "Game.exe" is backed up as "Game.backup.exe" beside it, "Game" as "Game.backup".
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf('.');
  const QString backupName =
      dot > 0 ? name.left(dot) + ".backup" + name.mid(dot) : name + ".backup";
  const QString dir = info.absolutePath();
  return {given, JoinIgnoringCase(dir, backupName), name, backupName};
}

}  // namespace orvandel
