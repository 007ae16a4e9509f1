#include "files/whole_read.h"

#include <cstdint>
#include <new>
#include <optional>

#include "files/chunked_file.h"
#include "files/platform.h"

namespace orvandel {
namespace {

// Starts on the boundary the system's huge pages need, where it has them, so
// that the whole buffer can take them: a buffer that starts within a huge
// page's span leaves that span, and the first look at each of its small pages
// after the read, to faults one page at a time.
QByteArray AlignedBuffer(qint64 size) {
  const qint64 boundary = platform::HugePageBoundary(size);
  if (boundary == 0) return QByteArray(size, Qt::Uninitialized);
  try {
    QByteArray buffer(size + boundary, Qt::Uninitialized);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.constData());
    const auto skip = static_cast<qsizetype>((boundary - address % boundary) % boundary);
    // Bytes dropped at the front only move the array's start; the spare
    // memory before and after it is never touched, so never resident.
    buffer.remove(0, skip);
    buffer.truncate(size);
    return buffer;
  } catch (const std::bad_alloc&) {
    return QByteArray(size, Qt::Uninitialized);
  }
}

std::optional<QByteArray> Allocate(qint64 size) {
  if (size > kMaxWholeFileSize) return std::nullopt;
  try {
    QByteArray buffer = AlignedBuffer(size);
    if (buffer.size() != size) return std::nullopt;
    platform::PrepareBufferForRead(buffer.data(), size);
    return buffer;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

// Opened and read as a chunked file, which fails the same ways, but in one
// read straight into the buffer, which is all the copying there is.
Result<QByteArray> ReadWholeFile(const QString& name, const platform::FolderRef& locked) {
  const Result<std::unique_ptr<ChunkedFile>> file = ChunkedFile::Open(name, locked);
  if (!file) return file.status();
  const qint64 size = (*file)->Size();
  std::optional<QByteArray> buffer = Allocate(size);
  if (!buffer) {
    return Status(Status::Kind::kNoMemory, (*file)->FullName(), "Cannot allocate memory", size);
  }
  if (const Result<qint64> read = (*file)->ReadInto(buffer->data(), size); !read) {
    return read.status();
  }
  return std::move(*buffer);
}

}  // namespace orvandel
