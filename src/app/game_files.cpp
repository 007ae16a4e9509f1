#include "app/game_files.h"

#include <QDir>
#include <QFileInfo>

#include "core/game_names.h"
#include "files/whole_file.h"

namespace orvandel {
namespace {

// "Game.exe" is backed up as "Game.backup.exe" beside it, "Game" as "Game.backup".
QString BackupNameOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? name.left(dot) + ".backup" + name.mid(dot) : name + ".backup";
}

}  // namespace

GameFiles GameInFolder(const QString& folder) {
  return {JoinIgnoringCase(folder, kGameExe), JoinIgnoringCase(folder, kGameBackup), kGameExe,
          kGameBackup};
}

GameFiles LocateGame(const QString& game) {
  const QString given = game.isEmpty() ? QDir::currentPath() : game;
  const QFileInfo info(given);
  if (info.isDir()) return GameInFolder(given);
  const QString name = info.fileName();
  const QString backupName = BackupNameOf(name);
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
  // Beside the file a link leads to, the window and a run given that file look
  // for the backup under its own name, and this run's name spells one too: a
  // file written there would be taken for the original.
  const QFileInfo real(WrittenPath(files.exe));
  for (const QString& name : {real.fileName(), files.exeName}) {
    const QString backup = JoinIgnoringCase(real.absolutePath(), BackupNameOf(name));
    if (IsSameFile(written, backup) || IsSameEntryIgnoringCase(written, backup)) return backup;
  }
  return std::nullopt;
}

}  // namespace orvandel
