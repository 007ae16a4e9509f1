#pragma once

#include <QString>
#include <optional>

#include "core/status.h"

namespace orvandel {

// A game executable and its one-time backup, resolved once from whichever
// spelling named the game: a folder, a file, a link to a file, a folder whose
// EU2.exe is a link, any letter case. Every use case and both front ends work
// on this one value, so that two spellings of one game can never lock, back
// up or replace in different places.
struct GameFiles {
  // The file the game's name leads to, links followed, in its folder's one
  // spelling: read, replaced and copied as the game.
  QString exe;
  // That file's folder: every read-change-replace of the game holds its lock.
  QString folder;
  // The one-time backup, beside `exe`.
  QString backup;
  // The game as it was named (a link stays a link): for messages.
  QString shownExe;
  QString exeName;     // "EU2.exe" for a game folder, else the name given
  QString backupName;  // "EU2.backup.exe", or the name with ".backup" before its extension
  // Where versions before this one put the backup of a game named through a
  // link: beside the link. Empty when the game was not named through a link
  // to another folder. See AdoptableBackup.
  QString backupBesideLink;
};

// `game` is a game folder or the path of a game executable; empty means the
// current directory.
GameFiles ResolveGame(const QString& game);

// The game executable or its backup, existing or yet to be made, that a write
// of `path` would reach, or nothing. Besides the same file by any link or
// spelling, a name in their folder that equals theirs ignoring letter case
// counts, since the game's files are found in any letter case; and so do the
// names under which the game's files are looked for where it was named.
std::optional<QString> GameFileWrittenBy(const GameFiles& files, const QString& path);

// Done where a write of `path` spares the game's files; else, by
// GameFileWrittenBy, kOutputIsGame or kOutputIsBackup where `path` is that
// very file, kOutputTakenForGame or kOutputTakenForBackup where its name
// would be taken for it: `path` by its full path, the file as `related`.
Status GameFileRefusal(const GameFiles& files, const QString& path);

}  // namespace orvandel
