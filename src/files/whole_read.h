#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>

#include "core/status.h"
#include "files/folder_ref.h"

namespace orvandel {

// The largest file ReadWholeFile takes: the file layer counts in 32 bits.
inline constexpr qint64 kMaxWholeFileSize = std::numeric_limits<std::int32_t>::max() - 10;

// Reads a file whole, into one buffer of its size; on failure, why, naming
// the file by its full path. The array is followed by a zero byte, as
// QByteArray keeps. A file of the locked folder `locked` is read through the
// lock's handle.
Result<QByteArray> ReadWholeFile(const QString& name, const platform::FolderRef& locked = {});

}  // namespace orvandel
