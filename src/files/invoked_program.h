#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvandel {

// The path a program was started by, found as exec finds it: argv[0] itself
// when it holds a '/', else the first executable file of that name in the
// folders of PATH. Absolute, and a link stays a link; empty when not found.
// Where Windows starts programs by their file alone, empty.
QString InvokedProgramPath(const QByteArray& argv0);

// The arguments after the program's name, as given: decoded from the locale,
// or on Windows taken whole from the command line, which the ANSI argv may
// have lost letters of.
QStringList ProgramArguments(int argc, char* argv[]);

}  // namespace orvandel
