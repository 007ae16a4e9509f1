#include "files/invoked_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace orvandel {
#ifndef Q_OS_WIN
namespace {

// What execvp searches when PATH is not set at all.
constexpr char kDefaultSearchPath[] = "/bin:/usr/bin";

QString Absolute(const QByteArray& path) {
  return QDir::cleanPath(QFileInfo(QFile::decodeName(path)).absoluteFilePath());
}

}  // namespace
#endif

QString InvokedProgramPath(const QByteArray& argv0) {
#ifdef Q_OS_WIN
  // Started through its own file: the program's folder tells all.
  Q_UNUSED(argv0);
  return {};
#else
  if (argv0.isEmpty()) return {};
  if (argv0.contains('/')) return Absolute(argv0);
  const char* const path = std::getenv("PATH");
  const QByteArray searchPath = path ? QByteArray(path) : QByteArray(kDefaultSearchPath);
  for (const QByteArray& folder : searchPath.split(':')) {
    // An empty entry is the current directory, as for the shell.
    const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + argv0;
    const QFileInfo info(QFile::decodeName(candidate));
    if (info.isFile() && info.isExecutable()) return Absolute(candidate);
  }
  return {};
#endif
}

}  // namespace orvandel
