/*
 * Reads a file once from start to end in pieces, without holding it whole. Open checks the name,
 * opens the file and notes its size; Next and Take then both go through ReadInto, which moves the
 * one shared position on. They may therefore be mixed, each going on where the last stopped. The
 * noted size is what tells a file that shrank from one that simply ended.
 */
#include "files/chunked_file.h"

#include <QFileInfo>
#include <algorithm>

#include "files/paths.h"
#include "files/platform.h"

namespace orvandel {

// `file_` is built from the member, as the parameter has been moved from by then; this relies on
// `full_` being declared before `file_`.
ChunkedFile::ChunkedFile(Key, QString full) : full_(std::move(full)), file_(full_) {}

Result<std::unique_ptr<ChunkedFile>> ChunkedFile::Open(const QString& name,
                                                       const platform::FolderRef& locked) {
  const QString full = FullPath(name);
  if (!IsExistingFile(full)) {
    return Status(Status::Kind::kMissing, full,
                  QFileInfo(full).isDir() ? "Is a directory" : "No such file or directory");
  }
  auto chunked = std::make_unique<ChunkedFile>(Key{}, full);
  QFile& file = chunked->file_;
  const QFileInfo entry(full);
  if (const platform::FolderRef folder = platform::InFolder(entry.path(), locked);
      folder.handle != platform::kNoLock) {
    if (const Status opened = platform::OpenToReadIn(folder, entry.fileName(), file);
        !opened.IsDone()) {
      // As keeps the failure but gives it the kind and full path that callers of Open expect.
      return opened.As(Status::Kind::kCannotOpen, full);
    }
  } else if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    // Unbuffered: each chunk goes straight from the system into the buffer.
    const Cause cause = platform::CauseOfLastError();
    return Status(Status::Kind::kCannotOpen, full, file.errorString()).Because(cause);
  }
  // Taken from the open file, not by its path, so a file put under that name meanwhile cannot give
  // the wrong size.
  const Result<qint64> size = platform::SizeOf(file);
  if (!size) return size.status().As(Status::Kind::kCannotRead, full);
  chunked->size_ = *size;
  return chunked;
}

Result<qint64> ChunkedFile::ReadInto(char* to, qint64 count) {
  qint64 got = 0;
  // A read may give fewer bytes than asked before the end; only 0 is the end.
  while (got < count) {
    const qint64 now = file_.read(to + got, count - got);
    if (now < 0) {
      // Fetched before anything else can overwrite the system's last error.
      const Cause cause = platform::CauseOfLastError();
      return Status(Status::Kind::kCannotRead, full_, file_.errorString()).Because(cause);
    }
    if (now == 0) break;
    got += now;
  }
  position_ += got;
  // With 100,000 bytes noted and chunks of 65,536, the second read gives 34,464 and ends exactly
  // at the size: no error. Had the file shrunk to 90,000, it would give 24,464 and fail as "90000
  // of 100000".
  if (got < count && position_ < size_) {
    return Status(
        Status::Kind::kShortRead, full_,
        QString("%1 of %2 bytes read; the file changed meanwhile").arg(position_).arg(size_));
  }
  return got;
}

Result<QByteArrayView> ChunkedFile::Next(qint64 count) {
  // Exactly as large as asked: a buffer that grows would take fresh memory.
  if (buffer_.size() < count) buffer_ = QByteArray(count, Qt::Uninitialized);
  const Result<qint64> got = ReadInto(buffer_.data(), count);
  if (!got) return got.status();
  // Only the bytes just read: the buffer may be larger, with older bytes behind them.
  return QByteArrayView(buffer_.constData(), *got);
}

Result<QByteArray> ChunkedFile::Take(qint64 count) {
  QByteArray bytes(count, Qt::Uninitialized);
  const Result<qint64> got = ReadInto(bytes.data(), count);
  if (!got) return got.status();
  // Cuts off the uninitialized rest when the file ended early.
  bytes.truncate(*got);
  return bytes;
}

}  // namespace orvandel
