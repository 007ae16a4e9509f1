#pragma once

#include <QByteArray>
#include <QString>

namespace orvandel {

// Readies the standard streams of the command line: standard output takes
// exactly the bytes written (no line-end translation), and a console shows
// the text of ConsoleBytes as it is meant.
void PrepareConsole();

// Text as the standard streams carry it: the locale's encoding, or UTF-8 where
// PrepareConsole makes the console take it.
QByteArray ConsoleBytes(const QString& text);

}  // namespace orvandel
