#pragma once

#include <QByteArrayView>
#include <QString>

#include "files/file_fault.h"

namespace orvandel {

// Told of each step the file layer makes that a power cut could leave half
// done, as it makes it, so that tests can work out every state the disk can
// be left in. Paths are full paths.
class DiskStepObserver {
 public:
  virtual ~DiskStepObserver() = default;
  virtual void FileCreated(const QString& path) = 0;
  virtual void BytesWritten(const QString& path, qint64 offset, QByteArrayView bytes) = 0;
  // The file's data, written so far, is on the disk.
  virtual void FileSynced(const QString& path) = 0;
  virtual void LinkMade(const QString& from, const QString& to) = 0;
  virtual void RenameMade(const QString& from, const QString& to, bool replacing) = 0;
  // Every entry made or removed in the folder so far is on the disk.
  virtual void FolderSynced(const QString& folder) = 0;
  virtual void FileRemoved(const QString& path) = 0;
};

// How a test tries the file layer: a failure point to force, and who to tell
// of each step on the disk. Production code passes the default, which does
// neither; a FileFault alone converts to one.
struct FileTrial {
  FileTrial(FileFault fault = FileFault::kNone, DiskStepObserver* observer = nullptr)
      : fault(fault), observer(observer) {}

  FileFault fault;
  DiskStepObserver* observer;
};

}  // namespace orvandel
