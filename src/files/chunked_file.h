#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <memory>

#include "core/status.h"
#include "files/folder_ref.h"

namespace orvandel {

// The bytes a chunked read takes at a time: so few that the buffer comes
// from memory the process already has (a fresh page costs the system more
// than reading it), enough that the system calls cost little beside the
// copying.
inline constexpr qint64 kReadChunkSize = qint64{64} << 10;

// A file read once from its start, chunk after chunk, into one buffer that
// every chunk reuses: for a file that is only compared or checked, so that it
// never needs a buffer of its own size, whose every page the system would
// first have to supply. (A read-only mapping would avoid even the copy, but a
// program that truncates the file meanwhile would kill this one.)
class ChunkedFile {
 public:
  // Opens `name` for reading; fails as ReadWholeFile does. A file of the
  // locked folder `locked` is opened through the lock's handle on it, not by
  // its path.
  static Result<std::unique_ptr<ChunkedFile>> Open(const QString& name,
                                                   const platform::FolderRef& locked = {});

  // The file's size when it was opened.
  qint64 Size() const { return size_; }

  // The next `count` bytes, fewer only where the file ends; empty at its end.
  // A file that grew meanwhile goes on past Size(). Valid until the next call.
  // A read that fails, or a file that ends before Size() (it shrank
  // meanwhile), fails as ReadWholeFile does.
  Result<QByteArrayView> Next(qint64 count);

  // As Next, into an array of their own that the caller keeps.
  Result<QByteArray> Take(qint64 count);

  // As Next, into the caller's `to`, which holds `count` bytes: how many
  // were read.
  Result<qint64> ReadInto(char* to, qint64 count);

  // The full path that messages name.
  const QString& FullName() const { return full_; }

 private:
  // Lets Open alone make one.
  struct Key {
    explicit Key() = default;
  };

 public:
  ChunkedFile(Key, QString full);

 private:
  const QString full_;
  QFile file_;
  qint64 size_ = 0;
  qint64 position_ = 0;
  QByteArray buffer_;
};

}  // namespace orvandel
