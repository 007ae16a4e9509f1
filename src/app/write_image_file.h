#pragma once

#include <QByteArrayView>
#include <QString>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"
#include "files/folder_lock.h"

namespace orvandel {

// What a use case writes over the game executable; the use cases differ in
// nothing else.
struct ImageWrite {
  QByteArrayView bytes;  // the whole new content
  // The check sites, as the scan found them, that the new content must keep:
  // no written byte may change a byte by which a site is found.
  const EditState& sites;
  // The one-time backup first, when none exists; its notice once it does.
  bool makeBackup = false;
  // The window's image as read at start-up: the file on disk must still hold
  // those bytes, or whatever changed it meanwhile would be undone.
  const EditState* readAtStartUp = nullptr;
};

// kSitesOverlap when writing `bytes` would change a byte by which one of the
// check sites of `sites` is found, so that no scan would find the sites
// again: a damaged or crafted file may hold sites 10 or 11 bytes apart, which
// share bytes.
Status KeepsCheckSites(const GameFiles& files, const EditState& sites, QByteArrayView bytes);

// The one guarded replace of a game executable that every apply and restore
// makes, under the game folder's lock: `folderLock`, taken by the caller
// before it read what it encodes (a lock is not taken twice in one process).
// In this order, each step stopping the write with the report of its
// failure, which it gives: the file still as read at start-up (where asked;
// kChangedMeanwhile, or why it cannot be read), the check sites kept, whether
// the file can be replaced (before any backup, so that a failure changes
// nothing) and the one-time backup (where asked, with its notice once made),
// then the replace in one step (Commit's failures: kChangedUnconfirmed where
// it is made but its folder's sync failed).
Status WriteImageFile(const GameFiles& files, const FolderLock& folderLock, const ImageWrite& write,
                      Reporter& reporter);

}  // namespace orvandel
