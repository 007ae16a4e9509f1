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
  // Through a link, the backup lies beside the file the link leads to, where
  // the window and a run given that file look for it: one beside the link
  // would leave the game's own folder without one.
  const QFileInfo real(WrittenPath(given));
  QString backupName = BackupNameOf(real.fileName());
  QString backup = JoinIgnoringCase(real.absolutePath(), backupName);
  if (info.isSymLink() && !IsExistingFile(backup)) {
    // Earlier versions made it beside the link: that one stays in use.
    const QString besideLink = JoinIgnoringCase(info.absolutePath(), BackupNameOf(name));
    if (IsExistingFile(besideLink)) {
      backup = besideLink;
      backupName = BackupNameOf(name);
    }
  }
  return {given, backup, name, backupName};
}

std::optional<QString> GameFileWrittenBy(const GameFiles& files, const QString& path) {
  const QString written = WrittenPath(path);
  const auto reaches = [&written](const QString& name) {
    return IsSameFile(written, name) || IsSameEntryIgnoringCase(written, name);
  };
  for (const QString& file : {files.exe, files.backup}) {
    // A game given by a link is reached by its own name and by its target's.
    for (const QString& name : {FullPath(file), WrittenPath(file)}) {
      if (reaches(name)) return file;
    }
  }
  // Every name under which this program or the window looks for the backup:
  // beside the file a link leads to, under its own name and this run's, and
  // beside the link, where earlier versions made it.
  const QFileInfo real(WrittenPath(files.exe));
  const QString besideLink =
      JoinIgnoringCase(QFileInfo(FullPath(files.exe)).absolutePath(), BackupNameOf(files.exeName));
  for (const QString& backup :
       {JoinIgnoringCase(real.absolutePath(), BackupNameOf(real.fileName())),
        JoinIgnoringCase(real.absolutePath(), BackupNameOf(files.exeName)), besideLink}) {
    if (reaches(backup)) return backup;
  }
  return std::nullopt;
}

}  // namespace orvandel
