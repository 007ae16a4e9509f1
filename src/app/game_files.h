#pragma once

#include <QString>
#include <optional>

namespace orvandel {

// A game executable and its one-time backup, with the names messages use.
struct GameFiles {
  QString exe;
  QString backup;
  QString exeName;     // "EU2.exe" for a game folder, else the file's own name
  QString backupName;  // "EU2.backup.exe", or the name with ".backup" before its extension
};

// The game in a folder: "EU2.exe" and "EU2.backup.exe" in any letter case,
// created under these names.
GameFiles GameInFolder(const QString& folder);

// `game` is a game folder or the path of a game executable; empty means the
// current directory.
GameFiles LocateGame(const QString& game);

// The game executable or its backup, existing or yet to be made, that a write
// of `path` would reach, or nothing. Besides the same file by any link or
// spelling, a name in their folder that equals theirs ignoring letter case
// counts, since the game's files are found in any letter case. A game given
// by a link has backup names beside the file it leads to as well: the backup
// name of that file's name and of the name given.
std::optional<QString> GameFileWrittenBy(const GameFiles& files, const QString& path);

}  // namespace orvandel
