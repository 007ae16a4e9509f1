#include "files/replace.h"

#include <QFile>
#include <QFileInfo>

#include "files/paths.h"
#include "files/platform.h"

namespace orvandel {
namespace {

Status WriteDirectly(const QString& full, QByteArrayView bytes) {
  QFile file(full);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    const Cause cause = platform::CauseOfLastError();
    return Status(Status::Kind::kCannotCreate, full, file.errorString()).Because(cause);
  }
  return WriteAll(file, bytes, full);
}

// Why a write refuses the path at once: a read-only file (no owner write
// permission, which counts also for root) or anything that is not a file.
Status ReadOnlyRefusal(const QFileInfo& target) {
  if (!target.exists()) return Status::Done();
  if (!target.isFile()) return Status::Failed("Is a directory");
  if (!target.permissions().testFlag(QFile::WriteOwner)) {
    return Status::Failed("Permission denied (the file is read-only)", Cause::kReadOnlyMark);
  }
  return Status::Done();
}

// What the system would refuse a replacing write of `full` at `written`,
// asked before anything is created.
Status WriteRefusal(const QString& full, const QString& written) {
  const QFileInfo target(full);
  const auto refused = [&](const Status& refusal) {
    return refusal.As(Status::Kind::kWriteRefused, full);
  };
  if (const Status refusal = ReadOnlyRefusal(QFileInfo(written)); !refusal.IsDone()) {
    return refused(refusal);
  }
  const QString folder = QFileInfo(written).absolutePath();
  if (const Status allowed = platform::ReplaceAllowed(written, folder); !allowed.IsDone()) {
    return refused(allowed);
  }
  if (target.exists()) {
    if (const Status allowed = platform::StickyFolderAllows(written, folder); !allowed.IsDone()) {
      return refused(allowed);
    }
    if (const Status free = platform::NotHeldOpen(written); !free.IsDone()) {
      return free.As(Status::Kind::kHeldOpen, full);
    }
  }
  return Status::Done();
}

}  // namespace

Status WhyReplaceWouldFail(const QString& name) {
  const QString full = FullPath(name);
  const QString written = WrittenPath(full);
  if (Status refusal = WriteRefusal(full, written); !refusal.IsDone()) return refusal;
  if (const Status writable = platform::FolderWritable(QFileInfo(written).path());
      !writable.IsDone()) {
    return writable.As(Status::Kind::kCannotCreate, full);
  }
  return Status::Done();
}

Status WhyCannotReplace(const QString& name) {
  // Made for real, and removed again at once.
  return Replacement(name).Prepare();
}

// The replacement is made beside the file a followed link leads to.
Replacement::Replacement(const QString& name)
    : full_(FullPath(name)),
      target_(WrittenPath(full_)),
      folder_{QFileInfo(target_).path()},
      entry_(QFileInfo(target_).fileName()),
      file_(folder_, entry_) {}

Replacement::Replacement(const FolderLock& lock, const QString& name)
    : full_(lock.Ref().PathOf(name)),
      target_(full_),
      folder_(lock.Ref()),
      entry_(name),
      file_(folder_, entry_) {}

Status Replacement::Prepare() {
  if (Status refusal = WriteRefusal(full_, target_); !refusal.IsDone()) return refusal;
  replacing_ = QFileInfo::exists(target_);
  if (const Status created = file_.Create(); !created.IsDone()) {
    return created.As(Status::Kind::kCannotCreate, full_);
  }
  return Status::Done();
}

Status Replacement::Commit(QByteArrayView bytes) {
  if (Status written = file_.WriteAll(bytes, full_); !written.IsDone()) return written;
  // After the bytes reach the file: writing them would clear set-id bits
  // again. Before the sync, which takes the owner and mode to the disk too.
  if (replacing_) platform::KeepOwnerAndMode(folder_, entry_, file_.File());
  if (const Status synced = file_.SyncAndClose(); !synced.IsDone()) {
    return synced.As(Status::Kind::kCannotWrite, full_);
  }

  // Where another program's open handle stopped the replace, the game or the
  // new file (a virus scan), for longer than was waited, that is the news
  // (kHeldOpen).
  if (const Status renamed = platform::ReplaceByRenameIn(folder_, file_.Name(), entry_);
      !renamed.IsDone()) {
    return renamed.As(renamed.IsHeld() ? Status::Kind::kHeldOpen : Status::Kind::kCannotWrite,
                      full_);
  }
  file_.PutInPlace();
  // Until the folder's entry is on the disk, a power cut can bring back the
  // old file, after success was reported.
  if (const Status synced = platform::SyncFolder(folder_); !synced.IsDone()) {
    // Too late to keep the old file: the change is made, unconfirmed.
    return synced.As(Status::Kind::kChangedUnconfirmed, full_);
  }
  return Status::Done();
}

Status ReplaceFileContent(const QString& name, QByteArrayView bytes) {
  Replacement replacement(name);
  if (Status cannot = replacement.Prepare(); !cannot.IsDone()) return cannot;
  return replacement.Commit(bytes);
}

Status WriteOutputFile(const QString& name, QByteArrayView bytes) {
  if (IsDeviceOrPipe(name)) return WriteDirectly(FullPath(name), bytes);
  return ReplaceFileContent(name, bytes);
}

}  // namespace orvandel
