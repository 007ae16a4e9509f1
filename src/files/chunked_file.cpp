#include "files/chunked_file.h"

#include <QFileInfo>
#include <algorithm>

#include "files/paths.h"
#include "files/platform.h"

namespace orvandel {

ChunkedFile::ChunkedFile(Key, QString full) : full_(std::move(full)), file_(full_) {}

std::unique_ptr<ChunkedFile> ChunkedFile::Open(const QString& name, Reporter& reporter,
                                               const platform::FolderRef& locked) {
  const QString full = FullPath(name);
  auto fail = [&](Failure::Kind kind, const QString& reason, Cause cause = Cause::kUnknown) {
    reporter.Fail(Failure(kind, full, reason).Because(cause));
    return nullptr;
  };
  if (!IsExistingFile(full)) {
    return fail(Failure::Kind::kMissing,
                QFileInfo(full).isDir() ? "Is a directory" : "No such file or directory");
  }
  auto chunked = std::make_unique<ChunkedFile>(Key{}, full);
  QFile& file = chunked->file_;
  const QFileInfo entry(full);
  if (const platform::FolderRef folder = platform::InFolder(entry.path(), locked);
      folder.handle != platform::kNoLock) {
    const platform::Status opened = platform::OpenToReadIn(folder, entry.fileName(), file);
    if (!opened.IsDone()) return fail(Failure::Kind::kCannotOpen, opened.reason, opened.cause);
  } else if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    // Unbuffered: each chunk goes straight from the system into the buffer.
    const Cause cause = platform::CauseOfLastError();
    return fail(Failure::Kind::kCannotOpen, file.errorString(), cause);
  }
  if (const platform::Status sized = platform::SizeOf(file, chunked->size_); !sized.IsDone()) {
    return fail(Failure::Kind::kCannotRead, sized.reason, sized.cause);
  }
  return chunked;
}

std::optional<qint64> ChunkedFile::ReadInto(char* to, qint64 count, Reporter& reporter) {
  qint64 got = 0;
  // A read may give fewer bytes than asked before the end; only 0 is the end.
  while (got < count) {
    const qint64 now = file_.read(to + got, count - got);
    if (now < 0) {
      const Cause cause = platform::CauseOfLastError();
      reporter.Fail(Failure(Failure::Kind::kCannotRead, full_, file_.errorString()).Because(cause));
      return std::nullopt;
    }
    if (now == 0) break;
    got += now;
  }
  position_ += got;
  if (got < count && position_ < size_) {
    reporter.Fail(
        {Failure::Kind::kShortRead, full_,
         QString("%1 of %2 bytes read; the file changed meanwhile").arg(position_).arg(size_)});
    return std::nullopt;
  }
  return got;
}

std::optional<QByteArrayView> ChunkedFile::Next(qint64 count, Reporter& reporter) {
  // Exactly as large as asked: a buffer that grows would take fresh memory.
  if (buffer_.size() < count) buffer_ = QByteArray(count, Qt::Uninitialized);
  const std::optional<qint64> got = ReadInto(buffer_.data(), count, reporter);
  if (!got) return std::nullopt;
  return QByteArrayView(buffer_.constData(), *got);
}

std::optional<QByteArray> ChunkedFile::Take(qint64 count, Reporter& reporter) {
  QByteArray bytes(count, Qt::Uninitialized);
  const std::optional<qint64> got = ReadInto(bytes.data(), count, reporter);
  if (!got) return std::nullopt;
  bytes.truncate(*got);
  return bytes;
}

}  // namespace orvandel
