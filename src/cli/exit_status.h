#pragma once

#include "core/status.h"

namespace orvandel::cli {

// What a script calling the program can rely on.
enum ExitStatus : int {
  kDone = 0,
  kProblemsFound = 1,  // check only
  kUsageError = 2,
  // A game executable, backup or settings file cannot be read or used, or a
  // write is refused (a backup of another game, an unknown layout, an output
  // that is the game or its backup); nothing was written.
  kCannotUseInput = 3,
  // A file cannot be written and keeps its old content (the game executable
  // too; a backup made on the way stays), or standard output failed.
  kCannotWrite = 4,
  // Another program held the game: its folder's lock for the whole --wait,
  // or on Windows the file open past the retries (the game running).
  // Nothing changed; try again.
  kGameBusy = 5,
  // The file is changed, but the system did not confirm that the change is
  // on the disk: a power cut now could still bring back the old content.
  kChangedUnconfirmed = 6,
};

// What a script can rely on, for each way a use case ends.
int ExitStatusOf(const Status& status);

}  // namespace orvandel::cli
