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

inline constexpr char kGameExeName[] = "eu2.exe";
inline constexpr char kBackupName[] = "EU2.backup.exe";

// The backup of a game executable found in `exeDir`: "EU2.backup.exe" in any
// letter case, created under that name.
QString BackupInFolder(const QString& exeDir);

// `game` is a game folder (the executable is "EU2.exe" in any letter case) or
// the path of a game executable; empty means the current directory.
GameFiles LocateGame(const QString& game);

}  // namespace orvandel
