/*
 * Recognises names that must be read as streams, and collects such a stream in memory chunk by
 * chunk, since its length is unknown beforehand.
 */
#include "files/stream_file.h"

#include <QFile>
#include <new>

#include "files/paths.h"

namespace orvandel {
namespace {

constexpr char kStandardInput[] = "-";
// Standard input's descriptor on every system.
constexpr int kStandardInputDescriptor = 0;

}  // namespace

bool IsStreamName(const QString& name) { return name == kStandardInput || IsDeviceOrPipe(name); }

Result<QByteArray> ReadStream(const QString& name) {
  const bool standardInput = name == kStandardInput;
  const QString shown = standardInput ? QString("standard input") : name;
  QFile stream(name);
  // Descriptor 0 belongs to the process, so it stays open when `stream` is destroyed.
  const bool opened = standardInput ? stream.open(kStandardInputDescriptor, QIODevice::ReadOnly,
                                                  QFileDevice::DontCloseHandle)
                                    : stream.open(QIODevice::ReadOnly);
  if (!opened) return Status(Status::Kind::kCannotOpen, shown, stream.errorString());
  // A stream tells no size: read until its end.
  constexpr qint64 kChunk = 1 << 16;
  QByteArray chunk(kChunk, Qt::Uninitialized);
  QByteArray content;
  for (;;) {
    const qint64 got = stream.read(chunk.data(), kChunk);
    if (got < 0) return Status(Status::Kind::kCannotRead, shown, stream.errorString());
    // Only zero ends the loop; a read shorter than kChunk is appended and reading goes on.
    if (got == 0) return content;
    try {
      content.append(chunk.constData(), got);
    } catch (const std::bad_alloc&) {
      // The size reported is what was needed: 65536 bytes held plus 100 just read gives 65636.
      return Status(Status::Kind::kNoMemory, shown, {}, content.size() + got);
    }
  }
}

}  // namespace orvandel
