#pragma once

#include <QString>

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

}  // namespace orvandel
