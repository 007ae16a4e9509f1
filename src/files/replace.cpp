#include "files/replace.h"

#include <QFile>
#include <QFileInfo>

#include "files/paths.h"
#include "files/platform.h"

namespace orvandel {
namespace {

// Reports a write that did not take every byte: false after the report.
// At once after the write, while the system's error code is still the write's.
bool ReportUnwritten(const QFileDevice& file, const QString& full, qint64 written, qint64 count,
                     Reporter& reporter) {
  const Cause cause = platform::CauseOfLastError();
  if (written < 0) {
    reporter.Fail(Failure(Failure::Kind::kCannotWrite, full, file.errorString()).Because(cause));
  } else if (file.error() != QFileDevice::NoError) {
    reporter.Fail(Failure(Failure::Kind::kShortWrite, full, file.errorString()).Because(cause));
  } else {
    reporter.Fail({Failure::Kind::kShortWrite, full,
                   QString("%1 of %2 bytes written").arg(written).arg(count)});
  }
  return false;
}

bool WriteDirectly(const QString& full, QByteArrayView bytes, Reporter& reporter) {
  QFile file(full);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    const Cause cause = platform::CauseOfLastError();
    reporter.Fail(Failure(Failure::Kind::kCannotCreate, full, file.errorString()).Because(cause));
    return false;
  }
  const qint64 written = WriteAll(file, bytes);
  if (written != bytes.size()) return ReportUnwritten(file, full, written, bytes.size(), reporter);
  return true;
}

// Why a write refuses the path at once: a read-only file (no owner write
// permission, which counts also for root) or anything that is not a file.
platform::Status ReadOnlyRefusal(const QFileInfo& target) {
  if (!target.exists()) return platform::Status::Done();
  if (!target.isFile()) return platform::Status::Failed("Is a directory");
  if (!target.permissions().testFlag(QFile::WriteOwner)) {
    return platform::Status::Failed("Permission denied (the file is read-only)",
                                    Cause::kReadOnlyMark);
  }
  return platform::Status::Done();
}

// What the system would refuse a replacing write of `full` at `written`,
// asked before anything is created.
std::optional<Failure> WriteRefusal(const QString& full, const QString& written) {
  const QFileInfo target(full);
  const auto refused = [&](const platform::Status& refusal) {
    return refusal.As(Failure::Kind::kWriteRefused, full);
  };
  if (const platform::Status refusal = ReadOnlyRefusal(QFileInfo(written)); !refusal.IsDone()) {
    return refused(refusal);
  }
  const QString folder = QFileInfo(written).absolutePath();
  if (const platform::Status allowed = platform::ReplaceAllowed(written, folder);
      !allowed.IsDone()) {
    return refused(allowed);
  }
  if (target.exists()) {
    if (const platform::Status allowed = platform::StickyFolderAllows(written, folder);
        !allowed.IsDone()) {
      return refused(allowed);
    }
    if (const platform::Status free = platform::NotHeldOpen(written); !free.IsDone()) {
      return free.As(Failure::Kind::kHeldOpen, full);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Failure> WhyReplaceWouldFail(const QString& name) {
  const QString full = FullPath(name);
  const QString written = WrittenPath(full);
  if (std::optional<Failure> refusal = WriteRefusal(full, written)) return refusal;
  if (const platform::Status writable = platform::FolderWritable(QFileInfo(written).path());
      !writable.IsDone()) {
    return writable.As(Failure::Kind::kCannotCreate, full);
  }
  return std::nullopt;
}

std::optional<Failure> WhyCannotReplace(const QString& name) {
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

std::optional<Failure> Replacement::Prepare() {
  if (std::optional<Failure> refusal = WriteRefusal(full_, target_)) return refusal;
  replacing_ = QFileInfo::exists(target_);
  if (!file_.Create()) return file_.CreateError().As(Failure::Kind::kCannotCreate, full_);
  return std::nullopt;
}

ReplaceResult Replacement::Commit(QByteArrayView bytes, Reporter& reporter) {
  auto fail = [&](Failure::Kind kind, const platform::Status& status) {
    reporter.Fail(status.As(kind, full_));
    return ReplaceResult::kUnchanged;
  };
  const qint64 count = bytes.size();
  const qint64 written = file_.WriteAll(bytes);
  if (written != count) {
    ReportUnwritten(file_.File(), full_, written, count, reporter);
    return ReplaceResult::kUnchanged;
  }
  // After the bytes reach the file: writing them would clear set-id bits
  // again. Before the sync, which takes the owner and mode to the disk too.
  if (replacing_) platform::KeepOwnerAndMode(folder_, entry_, file_.File());
  if (const platform::Status synced = file_.SyncAndClose(); !synced.IsDone()) {
    return fail(Failure::Kind::kCannotWrite, synced);
  }

  const platform::Status renamed = platform::ReplaceByRenameIn(folder_, file_.Name(), entry_);
  if (!renamed.IsDone()) {
    // Where another program's open handle stopped the replace, the game or
    // the new file (a virus scan), for longer than was waited, that is the news.
    if (renamed.IsHeld()) {
      fail(Failure::Kind::kHeldOpen, renamed);
      return ReplaceResult::kHeld;
    }
    return fail(Failure::Kind::kCannotWrite, renamed);
  }
  file_.PutInPlace();
  // Until the folder's entry is on the disk, a power cut can bring back the
  // old file, after success was reported.
  if (const platform::Status synced = platform::SyncFolder(folder_); !synced.IsDone()) {
    // Too late to keep the old file: the change is made, unconfirmed.
    reporter.Fail(synced.As(Failure::Kind::kChangedUnconfirmed, full_));
    return ReplaceResult::kUnconfirmed;
  }
  return ReplaceResult::kReplaced;
}

namespace {

ReplaceResult Replace(const QString& name, QByteArrayView bytes, Reporter& reporter) {
  Replacement replacement(name);
  if (const std::optional<Failure> cannot = replacement.Prepare()) {
    reporter.Fail(*cannot);
    return ReplaceResult::kUnchanged;
  }
  return replacement.Commit(bytes, reporter);
}

}  // namespace

bool ReplaceFileContent(const QString& name, QByteArrayView bytes, Reporter& reporter) {
  return Replace(name, bytes, reporter) == ReplaceResult::kReplaced;
}

ReplaceResult WriteOutputFile(const QString& name, QByteArrayView bytes, Reporter& reporter) {
  if (IsDeviceOrPipe(name)) {
    return WriteDirectly(FullPath(name), bytes, reporter) ? ReplaceResult::kReplaced
                                                          : ReplaceResult::kUnchanged;
  }
  return Replace(name, bytes, reporter);
}

}  // namespace orvandel
