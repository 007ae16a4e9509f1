#pragma once

#include <QByteArray>
#include <QString>

#include "core/status.h"

namespace orvandel {

// True for "-", standard input, and for a name that, links followed, is
// something other than a regular file or a folder: a pipe (a shell's <(...)
// and /dev/stdin on a pipe too), a terminal or another device.
bool IsStreamName(const QString& name);

// Reads a stream to its end, "-" being standard input. A failure names the
// stream as given, or "standard input".
Result<QByteArray> ReadStream(const QString& name);

}  // namespace orvandel
