#include "files/copy.h"

#include <QFile>
#include <QFileInfo>

#include "files/fresh_file.h"
#include "files/paths.h"
#include "files/platform.h"

namespace orvandel {
namespace {

// Copies the open `source` into `copy`, a file just created, and syncs it:
// the system's reason and cause when that fails.
Status CopyInto(QFile& source, FreshFile& copy) {
  constexpr qint64 kChunk = 1 << 20;
  QByteArray chunk(kChunk, Qt::Uninitialized);
  qint64 copied = 0;
  for (;;) {
    const qint64 got = source.read(chunk.data(), kChunk);
    if (got < 0) return Status::Failed(source.errorString(), platform::CauseOfLastError());
    if (got == 0) break;
    if (Status written = copy.WriteAll(QByteArrayView(chunk.constData(), got), {});
        !written.IsDone()) {
      return written;
    }
    copied += got;
  }
  // A copy shorter than the source would be a broken backup that is never replaced.
  if (copied != source.size()) {
    return Status::Failed(QString("%1 of %2 bytes copied; the file changed meanwhile")
                              .arg(copied)
                              .arg(source.size()));
  }
  return copy.SyncAndClose();
}

// Gives the synced, closed `copy` the name `to` unless something has it:
// as a second link where the file system has them, else by a rename that does
// not replace.
Status PutInPlaceWithoutReplacing(FreshFile& copy, const QString& to,
                                  const FolderLock& folderLock) {
  const platform::FolderRef& folder = copy.Folder();
  Status linked = platform::HardLinkIn(folder, copy.Name(), to);
  if (linked.IsDone()) {
    copy.Remove();  // the copy's own name, which is no longer needed
    return linked;
  }
  if (linked.IsExists()) return linked;
  Status renamed = platform::RenameWithoutReplacingIn(folder, copy.Name(), to, folderLock);
  if (renamed.IsDone()) {
    copy.PutInPlace();
  }
  return renamed;
}

}  // namespace

Status CopyFileWithoutReplacing(const QString& from, const QString& to,
                                const FolderLock& folderLock) {
  const auto failed = [&to](const Status& status) {
    return status.As(Status::Kind::kBackupNotMade, FullPath(to));
  };
  if (IsExistingFile(to)) return Status::AlreadyDone();
  const QString target = FullPath(to);
  // In the locked folder through the lock's handle on it, found once.
  const platform::FolderRef locked = folderLock.Ref();
  const QFileInfo targetInfo(target);
  const platform::FolderRef folder = platform::InFolder(targetInfo.path(), locked);
  const QFileInfo sourceInfo(FullPath(from));
  const platform::FolderRef sourceFolder = platform::InFolder(sourceInfo.path(), locked);
  QFile source(from);
  const Status opened = sourceFolder.handle != platform::kNoLock
                            ? platform::OpenToReadIn(sourceFolder, sourceInfo.fileName(), source)
                            : platform::OpenToRead(source);
  if (!opened.IsDone()) return failed(opened);
  // Removed again on every way out but the rename.
  FreshFile copy(folder, targetInfo.fileName());
  if (const Status created = copy.Create(); !created.IsDone()) return failed(created);
  // Before any byte: the original's permission bits, which may keep others out.
  platform::KeepGroupAndPermissions(source, copy.File());
  if (const Status copied = CopyInto(source, copy); !copied.IsDone()) return failed(copied);

  const Status placed = PutInPlaceWithoutReplacing(copy, targetInfo.fileName(), folderLock);
  if (placed.IsExists()) {
    // Another process made the copy first, before any write of its own, so it
    // holds the untouched original too; anything else of that name is no backup.
    if (IsExistingFile(to)) return Status::AlreadyDone();
    return failed(QFileInfo(to).isDir() ? Status::Failed("Is a directory") : placed);
  }
  if (!placed.IsDone()) return failed(placed);
  // The backup's entry must be on the disk before the game is replaced: where
  // the system keeps entries in no order, the replace could get there first.
  if (const Status synced = platform::SyncFolder(folder); !synced.IsDone()) {
    // The backup is there by now: say so, not that it was not made.
    return synced.As(Status::Kind::kBackupUnconfirmed, target);
  }
  return Status::Done();
}

}  // namespace orvandel
