#include "files/replace.h"

#include <QFile>
#include <QFileInfo>

#include "files/fresh_file.h"
#include "files/paths.h"
#include "files/platform.h"

namespace orvandel {
namespace {

// Reports a write that did not take every byte: false after the report.
bool ReportUnwritten(const QFileDevice& file, const QString& full, qint64 written, qint64 count,
                     Reporter& reporter) {
  if (written < 0) {
    reporter.Fail({Failure::Kind::kCannotWrite, full, file.errorString()});
  } else {
    const QString reason = file.error() != QFileDevice::NoError
                               ? file.errorString()
                               : QString("%1 of %2 bytes written").arg(written).arg(count);
    reporter.Fail({Failure::Kind::kShortWrite, full, reason});
  }
  return false;
}

bool WriteDirectly(const QString& full, QByteArrayView bytes, Reporter& reporter) {
  QFile file(full);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    reporter.Fail({Failure::Kind::kCannotCreate, full, file.errorString()});
    return false;
  }
  const qint64 written = WriteAll(file, bytes);
  if (written != bytes.size()) return ReportUnwritten(file, full, written, bytes.size(), reporter);
  return true;
}

// Why a write refuses the path at once: a read-only file (no owner write
// permission, which counts also for root) or anything that is not a file.
std::optional<QString> ReadOnlyRefusal(const QFileInfo& target) {
  if (!target.exists()) return std::nullopt;
  if (!target.isFile()) return QString("Is a directory");
  if (!target.permissions().testFlag(QFile::WriteOwner)) {
    return QString("Permission denied (the file is read-only)");
  }
  return std::nullopt;
}

// What the system would refuse a replacing write of `full`, asked before
// anything is created.
std::optional<Failure> WriteRefusal(const QString& full) {
  const QFileInfo target(full);
  const auto refused = [&](const QString& reason) {
    return Failure{Failure::Kind::kWriteRefused, full, reason};
  };
  if (const std::optional<QString> refusal = ReadOnlyRefusal(target)) return refused(*refusal);
  // The replacement is made beside the file a link points to.
  const QString written = WrittenPath(full);
  const QString folder = QFileInfo(written).absolutePath();
  if (const platform::Status allowed = platform::ReplaceAllowed(written, folder);
      !allowed.IsDone()) {
    return refused(allowed.reason);
  }
  if (target.exists()) {
    if (const platform::Status allowed = platform::StickyFolderAllows(written, folder);
        !allowed.IsDone()) {
      return refused(allowed.reason);
    }
    if (const platform::Status free = platform::NotHeldOpen(written); !free.IsDone()) {
      return Failure{Failure::Kind::kHeldOpen, full, free.reason};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Failure> WhyCannotReplace(const QString& name) {
  const QString full = FullPath(name);
  if (std::optional<Failure> refusal = WriteRefusal(full)) return refusal;
  // Made for real, and removed again at once.
  FreshFile probe(WrittenPath(full), {});
  if (!probe.Create()) return Failure{Failure::Kind::kCannotCreate, full, probe.ErrorString()};
  return std::nullopt;
}

bool ReplaceFileContent(const QString& name, QByteArrayView bytes, Reporter& reporter,
                        FileTrial trial) {
  const QString full = FullPath(name);
  auto fail = [&](Failure::Kind kind, const QString& reason) {
    reporter.Fail({kind, full, reason});
    return false;
  };
  if (std::optional<Failure> refusal = WriteRefusal(full)) {
    reporter.Fail(*refusal);
    return false;
  }
  const QString target = WrittenPath(full);
  const bool replacing = QFileInfo::exists(target);
  // Removed again on every way out but the rename.
  FreshFile file(target, trial);
  if (trial.fault == FileFault::kCreate || !file.Create()) {
    return fail(Failure::Kind::kCannotCreate, file.ErrorString());
  }

  const qint64 count = bytes.size();
  qint64 written = -1;
  if (trial.fault == FileFault::kShortWrite) {
    written = file.WriteAll(bytes.first(count / 2));
    if (written == count) written = count - 1;
  } else if (trial.fault != FileFault::kWriteError) {
    written = file.WriteAll(bytes);
  }
  if (written != count) return ReportUnwritten(file.File(), full, written, count, reporter);
  // After the bytes reach the file: writing them would clear set-id bits
  // again. Before the sync, which takes the owner and mode to the disk too.
  if (replacing) platform::KeepOwnerAndMode(target, file.File());
  if (const platform::Status synced = file.SyncAndClose(); !synced.IsDone()) {
    return fail(Failure::Kind::kCannotWrite, synced.reason);
  }

  const platform::Status renamed = trial.fault == FileFault::kReplace
                                       ? platform::Status::Failed("cannot replace it")
                                       : platform::ReplaceByRename(file.Path(), target);
  if (!renamed.IsDone()) {
    // Where another program's open handle stopped the replace, the game or
    // the new file (a virus scan), for longer than was waited, that is the news.
    const Failure::Kind kind =
        renamed.IsHeld() ? Failure::Kind::kHeldOpen : Failure::Kind::kCannotWrite;
    return fail(kind, renamed.reason);
  }
  if (trial.observer) trial.observer->RenameMade(file.Path(), target, replacing);
  file.PutInPlace();
  // Until the folder's entry is on the disk, a power cut can bring back the
  // old file, after success was reported.
  const QString folder = QFileInfo(target).absolutePath();
  if (const platform::Status synced = trial.fault == FileFault::kSyncFolder
                                          ? platform::Status::Failed("cannot sync it")
                                          : platform::SyncFolder(folder);
      !synced.IsDone()) {
    // Too late to keep the old file: say what is there, not success.
    return fail(Failure::Kind::kCannotWrite,
                synced.reason + " (the new content is in place, but may not be on the disk yet)");
  }
  if (trial.observer) trial.observer->FolderSynced(folder);
  return true;
}

bool WriteOutputFile(const QString& name, QByteArrayView bytes, Reporter& reporter) {
  if (IsDeviceOrPipe(name)) return WriteDirectly(FullPath(name), bytes, reporter);
  return ReplaceFileContent(name, bytes, reporter);
}

}  // namespace orvandel
