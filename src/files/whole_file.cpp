#include "files/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include "core/ascii.h"
#include "files/platform.h"

namespace orvandel {
namespace {

std::optional<QByteArray> Allocate(qint64 size, FileFault fault) {
  if (fault == FileFault::kNoMemory || size > kMaxWholeFileSize) return std::nullopt;
  try {
    QByteArray buffer(size, Qt::Uninitialized);
    if (buffer.size() != size) return std::nullopt;
    platform::PrepareBufferForRead(buffer.data(), size);
    return buffer;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::filesystem::path FileSystemPath(const QString& path) {
  return QFileInfo(path).filesystemFilePath();
}

// Writes until every byte is in or a write fails: a write cut short (a full
// disk, a size limit) is tried again, so that its failure leaves the system's
// reason in errorString(). Gives the count written, or -1 when no byte was.
qint64 WriteAll(QIODevice& file, QByteArrayView bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 now = file.write(bytes.data() + done, bytes.size() - done);
    if (now < 0) return done > 0 ? done : -1;
    if (now == 0) break;
    done += now;
  }
  return done;
}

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
  // The replacement is made beside the file a link points to, as QSaveFile does.
  const QString written = WrittenPath(full);
  const QString folder = QFileInfo(written).absolutePath();
  if (std::optional<QString> refusal = platform::ReplaceRefusal(written, folder)) {
    return refused(*refusal);
  }
  if (target.exists()) {
    if (std::optional<QString> refusal = platform::StickyFolderRefusal(written, folder)) {
      return refused(*refusal);
    }
    if (std::optional<QString> refusal = platform::HeldOpenRefusal(written)) {
      return Failure{Failure::Kind::kHeldOpen, full, *refusal};
    }
  }
  return std::nullopt;
}

// A complete, flushed copy in a temporary file, or why there is none.
struct TemporaryCopy {
  QString name;  // empty when there is none
  QString reason;
};

// Copies `source` into a new temporary file beside `to`, then closes it for
// real: QTemporaryFile::close() keeps the file open until the object is gone,
// and Windows cannot move a file that is open. On failure the file is gone.
TemporaryCopy WriteTemporaryCopy(QFile& source, const QString& to, FileFault fault) {
  const auto failed = [](const QString& reason) { return TemporaryCopy{{}, reason}; };
  QTemporaryFile copy(QFileInfo(to).absolutePath() + "/." + QFileInfo(to).fileName() + ".XXXXXX");
  if (!copy.open()) return failed(copy.errorString());
  constexpr qint64 kChunk = 1 << 20;
  QByteArray chunk(kChunk, Qt::Uninitialized);
  qint64 copied = 0;
  for (;;) {
    const qint64 got = source.read(chunk.data(), kChunk);
    if (got < 0) return failed(source.errorString());
    if (got == 0) break;
    if (WriteAll(copy, QByteArrayView(chunk.constData(), got)) != got) {
      return failed(copy.errorString());
    }
    copied += got;
  }
  if (fault == FileFault::kBackupCopy) return failed({});
  // A copy shorter than the source would be a broken backup that is never replaced.
  if (copied != source.size()) {
    return failed(QString("%1 of %2 bytes copied; the file changed meanwhile")
                      .arg(copied)
                      .arg(source.size()));
  }
  if (!copy.flush()) return failed(copy.errorString());
  if (std::optional<QString> reason = platform::SyncToDisk(copy)) return failed(*reason);
  platform::KeepGroupAndPermissions(source, copy);
  copy.setAutoRemove(false);
  return {copy.fileName(), {}};
}

}  // namespace

QString FullPath(const QString& name) {
  return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

QString JoinIgnoringCase(const QString& dir, const QString& name) {
  const QString prefix = dir.endsWith('/') ? dir : dir + '/';
  const QString wanted = LowerAscii(name);
  QStringList matches;
  const QStringList entries =
      QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries) {
    if (LowerAscii(entry) == wanted && QFileInfo(prefix + entry).isFile()) matches << entry;
  }
  if (matches.isEmpty()) return prefix + name;
  // Byte order, not locale order, so that every spelling picks the same file.
  return prefix + *std::min_element(
                      matches.begin(), matches.end(),
                      [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
}

bool IsExistingFile(const QString& path) { return QFileInfo(path).isFile(); }

bool IsDeviceOrPipe(const QString& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(FileSystemPath(path), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

QString WrittenPath(const QString& name) {
  // The depth at which QSaveFile, too, stops following links.
  constexpr int kMaxLinks = 128;
  QFileInfo file(FullPath(name));
  for (int depth = 0; depth < kMaxLinks && file.isSymLink(); ++depth) {
    file.setFile(file.symLinkTarget());
  }
  return FullPath(file.filePath());
}

bool IsSameFile(const QString& a, const QString& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(FileSystemPath(a), FileSystemPath(b), error);
  return same && !error;
}

bool IsSameEntryIgnoringCase(const QString& a, const QString& b) {
  const QFileInfo first(FullPath(a));
  const QFileInfo second(FullPath(b));
  return LowerAscii(first.fileName()) == LowerAscii(second.fileName()) &&
         IsSameFile(first.absolutePath(), second.absolutePath());
}

std::optional<QByteArray> ReadWholeFile(const QString& name, Reporter& reporter, FileFault fault) {
  const QString full = FullPath(name);
  auto fail = [&](Failure::Kind kind, const QString& reason, qint64 size = 0) {
    reporter.Fail({kind, full, reason, size});
    return std::nullopt;
  };
  if (!IsExistingFile(full)) {
    return fail(Failure::Kind::kMissing,
                QFileInfo(full).isDir() ? "Is a directory" : "No such file or directory");
  }
  QFile file(full);
  if (fault == FileFault::kOpenRead || !file.open(QIODevice::ReadOnly)) {
    return fail(Failure::Kind::kCannotOpen, file.errorString());
  }
  const qint64 size = fault == FileFault::kSizeUnknown ? -1 : file.size();
  if (size < 0) return fail(Failure::Kind::kCannotRead, file.errorString());
  std::optional<QByteArray> buffer = Allocate(size, fault);
  if (!buffer) return fail(Failure::Kind::kNoMemory, "Cannot allocate memory", size);
  qint64 read = fault == FileFault::kReadError ? -1 : file.read(buffer->data(), size);
  if (fault == FileFault::kShortRead && read > 0) read -= 1;
  file.close();
  if (read < 0 || file.error() != QFileDevice::NoError) {
    return fail(Failure::Kind::kCannotRead, file.errorString());
  }
  if (read != size) {
    return fail(Failure::Kind::kShortRead,
                QString("%1 of %2 bytes read; the file changed meanwhile").arg(read).arg(size));
  }
  return buffer;
}

std::optional<Failure> WhyCannotReplace(const QString& name) {
  const QString full = FullPath(name);
  if (std::optional<Failure> refusal = WriteRefusal(full)) return refusal;
  const QString written = WrittenPath(full);
  QTemporaryFile trial(QFileInfo(written).absolutePath() + "/." + QFileInfo(written).fileName() +
                       ".XXXXXX");
  if (!trial.open()) return Failure{Failure::Kind::kCannotCreate, full, trial.errorString()};
  return std::nullopt;
}

bool ReplaceFileContent(const QString& name, QByteArrayView bytes, Reporter& reporter,
                        FileFault fault) {
  const QString full = FullPath(name);
  const QFileInfo target(full);
  auto fail = [&](Failure::Kind kind, const QString& reason) {
    reporter.Fail({kind, full, reason});
    return false;
  };

  if (std::optional<Failure> refusal = WriteRefusal(full)) {
    reporter.Fail(*refusal);
    return false;
  }
  QSaveFile file(full);
  file.setDirectWriteFallback(false);
  // Unbuffered: a full disk or a size limit must fail the write itself, not a
  // flush that nothing would check before the replace.
  if (fault == FileFault::kCreate || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return fail(Failure::Kind::kCannotCreate, file.errorString());
  }

  const qint64 count = bytes.size();
  qint64 written = -1;
  if (fault == FileFault::kShortWrite) {
    written = file.write(bytes.data(), count / 2);
    if (written == count) written = count - 1;
  } else if (fault != FileFault::kWriteError) {
    written = WriteAll(file, bytes);
  }
  if (written != count) {
    ReportUnwritten(file, full, written, count, reporter);
    file.cancelWriting();
    return false;
  }
  if (!file.flush()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return fail(Failure::Kind::kCannotWrite, reason);
  }
  // After the bytes reach the file: writing them would clear set-id bits again.
  if (target.exists()) platform::KeepOwnerAndMode(full, file);
  if (fault == FileFault::kReplace) file.cancelWriting();
  if (!file.commit()) {
    // Where another program's open handle stopped the replace, that is the news.
    if (std::optional<QString> refusal = platform::HeldOpenRefusal(full)) {
      return fail(Failure::Kind::kHeldOpen, *refusal);
    }
    return fail(Failure::Kind::kCannotWrite,
                file.error() != QFileDevice::NoError ? file.errorString() : "cannot replace it");
  }
  return true;
}

bool WriteOutputFile(const QString& name, QByteArrayView bytes, Reporter& reporter) {
  if (IsDeviceOrPipe(name)) return WriteDirectly(FullPath(name), bytes, reporter);
  return ReplaceFileContent(name, bytes, reporter);
}

CopyOutcome CopyFileWithoutReplacing(const QString& from, const QString& to,
                                     const FolderLock& folderLock, FileFault fault) {
  const auto failed = [](const QString& reason) { return CopyOutcome{false, reason}; };
  if (IsExistingFile(to)) return {true, {}};
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return failed(source.errorString());
  const TemporaryCopy copy = WriteTemporaryCopy(source, to, fault);
  if (copy.name.isEmpty()) return failed(copy.reason);
  const platform::LinkOutcome link =
      platform::LinkWithoutReplacing(copy.name, to, folderLock.Held());
  // A link leaves the temporary name behind, a failure the whole temporary file.
  QFile::remove(copy.name);
  using Result = platform::LinkOutcome::Result;
  if (link.result == Result::kDone) return {true, {}};
  // Another process made the copy first, before any write of its own, so it
  // holds the untouched original too; anything else of that name is no backup.
  if (link.result == Result::kExists && IsExistingFile(to)) return {true, {}};
  return failed(link.result == Result::kExists && QFileInfo(to).isDir() ? QString("Is a directory")
                                                                        : link.reason);
}

}  // namespace orvandel
