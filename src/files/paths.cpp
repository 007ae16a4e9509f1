#include "files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/ascii.h"
#include "files/platform.h"

namespace orvandel {
namespace {

std::filesystem::path FileSystemPath(const QString& path) {
  return QFileInfo(path).filesystemFilePath();
}

}  // namespace

QString FullPath(const QString& name) {
  return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

QString JoinIgnoringCase(const QString& dir, const QString& name) {
  const QString prefix = dir.endsWith('/') ? dir : dir + '/';
  const QString wanted = LowerAscii(name);
  QStringList matches;
  const QStringList entries =
      QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries) {
    if (LowerAscii(entry) == wanted && QFileInfo(prefix + entry).isFile()) matches << entry;
  }
  if (matches.isEmpty()) return prefix + name;
  // Byte order, not locale order, so that every spelling picks the same file.
  return prefix + *std::min_element(
                      matches.begin(), matches.end(),
                      [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
}

bool IsExistingFile(const QString& path) { return QFileInfo(path).isFile(); }

bool IsDeviceOrPipe(const QString& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(FileSystemPath(path), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

QString WrittenPath(const QString& name) {
  // The depth at which the system, too, stops following links.
  constexpr int kMaxLinks = 128;
  QFileInfo file(FullPath(name));
  for (int depth = 0; depth < kMaxLinks && file.isSymLink(); ++depth) {
    file.setFile(file.symLinkTarget());
  }
  return FullPath(file.filePath());
}

// Through the platform layer: std::filesystem gets plain paths on Windows,
// which fail past 260 characters.
Sameness CompareFiles(const QString& a, const QString& b) { return platform::CompareFiles(a, b); }

Sameness CompareEntriesIgnoringCase(const QString& a, const QString& b) {
  const QFileInfo first(FullPath(a));
  const QFileInfo second(FullPath(b));
  if (LowerAscii(first.fileName()) != LowerAscii(second.fileName())) return Sameness::kDifferent;
  return CompareFiles(first.absolutePath(), second.absolutePath());
}

bool IsSameFile(const QString& a, const QString& b) {
  return CompareFiles(a, b) == Sameness::kSame;
}

bool IsSameEntryIgnoringCase(const QString& a, const QString& b) {
  return CompareEntriesIgnoringCase(a, b) == Sameness::kSame;
}

}  // namespace orvandel
