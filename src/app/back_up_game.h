#pragma once

#include <QString>

#include "app/game_files.h"
#include "core/reporter.h"
#include "files/folder_lock.h"

namespace orvandel {

// The name the backup `backupName` is kept under as its `number`th old
// backup: "EU2.backup-1.exe", "Game.backup-2".
QString KeptBackupName(const QString& backupName, int number);

// Where the backup is no copy of the game (after a game update, or any other
// file of that name), makes it one without losing the old: under the game
// folder's lock, waited for as `wait` says, the old backup gets the first
// free name KeptBackupName gives (renamed, never replacing anything), then
// the game is copied to the backup's name as the one-time backup is made.
// A failure on the way gives the old backup its name back (where that fails
// too, ThenUndoFailed tells so). Each failure is reported once the lock is
// let go, and given. Done for
// the backup (`path`), with the full path the old one is kept under as
// `related` where there was one; kAlreadyDone, with nothing changed, where
// the backup is a copy of the game by then; kBackupUnconfirmed, with the
// same `related`, where it is made but not confirmed on the disk.
Status BackUpGame(const GameFiles& files, Reporter& reporter, const LockWait& wait = {});

}  // namespace orvandel
