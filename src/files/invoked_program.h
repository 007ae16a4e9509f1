#pragma once

#include <QByteArray>
#include <QString>

namespace orvandel {

// The path a program was started by, found as exec finds it: argv[0] itself
// when it holds a '/', else the first executable file of that name in the
// folders of PATH. Absolute, and a link stays a link; empty when not found.
QString InvokedProgramPath(const QByteArray& argv0);

}  // namespace orvandel
