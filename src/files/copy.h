#pragma once

#include <QString>

#include "core/status.h"
#include "files/folder_lock.h"

namespace orvandel {

// Copies `from` to `to` so that `to` appears only when complete and on the
// disk, its folder entry too, and never replaces anything: when a file `to`
// exists, already or by the time the copy is done, it is left as it is and
// that counts as done; anything else of that name (a folder) makes the copy
// fail. `folderLock` is the caller's lock of the folder of `to`: on file
// systems without hard links or a rename that refuses to replace (FAT,
// exFAT), only that lock makes the copy safe. Done (kAlreadyDone where `to`
// existed); else kBackupNotMade for the file `to`, or kBackupUnconfirmed
// where it is made but its folder could not be synced, with the system's
// reason.
Status CopyFileWithoutReplacing(const QString& from, const QString& to,
                                const FolderLock& folderLock);

}  // namespace orvandel
