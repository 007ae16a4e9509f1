#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include "files/platform.h"

namespace orvandel {

// Writes until every byte is in or a write fails: a write cut short (a full
// disk, a size limit) is tried again, so that its failure gives the system's
// reason. Done, or kCannotWrite where no byte was written, else kShortWrite,
// for the file `path`.
Status WriteAll(QFileDevice& file, QByteArrayView bytes, const QString& path);

// A new file under a hidden name of its own in `folder`, beside the entry
// `target`, that is to be put in place as `target` once written and synced:
// the one way the file layer writes a file that must survive a power cut.
// Removed again when it goes out of scope unless PutInPlace() was called.
class FreshFile {
 public:
  FreshFile(platform::FolderRef folder, const QString& target);
  ~FreshFile();
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  // Creates it as any new file is made there (the process's umask, the
  // folder's inherited access rules): done, or the system's reason.
  Status Create();

  // Appends `bytes` as the free WriteAll does.
  Status WriteAll(QByteArrayView bytes, const QString& path) {
    return orvandel::WriteAll(file_, bytes, path);
  }

  // Syncs the file's data to the disk, then closes it for real: Windows moves
  // no file that is open.
  Status SyncAndClose();

  // The name now leads elsewhere (renamed, or left to be removed as a second
  // link): nothing to remove at the end.
  void PutInPlace() { name_.clear(); }

  // Removes it now, if it still has its own name.
  void Remove();

  QFile& File() { return file_; }
  const platform::FolderRef& Folder() const { return folder_; }
  // Its own name in the folder.
  const QString& Name() const { return name_; }

 private:
  const platform::FolderRef folder_;
  const QString target_;
  QFile file_;
  QString name_;  // empty until created, and once put in place or removed
};

}  // namespace orvandel
