#pragma once

#include <QByteArray>
#include <QString>

namespace orvandel {

// Readies the standard streams of the command line: standard output takes
// and standard input gives exactly the bytes (no line-end translation), and a
// console shows
// the text of ConsoleBytes as it is meant.
void PrepareConsole();

// Text as the standard streams carry it: the locale's encoding, or UTF-8 where
// PrepareConsole makes the console take it.
QByteArray ConsoleBytes(const QString& text);

// A word as the system's usual command shell reads it back from a pasted
// command line, quoted only where it needs to be: POSIX quoting, or on Windows
// the double quotes that its console and PowerShell both take.
QString ShellWord(const QString& word);

}  // namespace orvandel
