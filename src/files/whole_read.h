#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/reporter.h"
#include "files/folder_ref.h"

namespace orvandel {

// The largest file ReadWholeFile takes: the file layer counts in 32 bits.
inline constexpr qint64 kMaxWholeFileSize = std::numeric_limits<std::int32_t>::max() - 10;

// Reads a file whole, into one buffer of its size. On failure shows exactly
// one error message and returns nothing. The returned array is followed by a
// zero byte, as QByteArray keeps.
// A file of the locked folder `locked` is read through the lock's handle.
std::optional<QByteArray> ReadWholeFile(const QString& name, Reporter& reporter,
                                        const platform::FolderRef& locked = {});

}  // namespace orvandel
