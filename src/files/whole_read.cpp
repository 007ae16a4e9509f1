#include "files/whole_read.h"

#include <new>

#include "files/chunked_file.h"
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

}  // namespace

// Opened and read as a chunked file, which shows the same messages, but in
// one read straight into the buffer, which is all the copying there is.
std::optional<QByteArray> ReadWholeFile(const QString& name, Reporter& reporter, FileTrial trial) {
  const std::unique_ptr<ChunkedFile> file = ChunkedFile::Open(name, reporter, trial.fault);
  if (!file) return std::nullopt;
  const qint64 size = file->Size();
  std::optional<QByteArray> buffer = Allocate(size, trial.fault);
  if (!buffer) {
    reporter.Fail({Failure::Kind::kNoMemory, file->FullName(), "Cannot allocate memory", size});
    return std::nullopt;
  }
  if (!file->ReadInto(buffer->data(), size, reporter)) return std::nullopt;
  return buffer;
}

}  // namespace orvandel
