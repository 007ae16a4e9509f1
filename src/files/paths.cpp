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

// The depth at which the system, too, stops following links (ELOOP).
constexpr int kMaxLinks = 40;

std::filesystem::path FileSystemPath(const QString& path) {
  return QFileInfo(path).filesystemFilePath();
}

// An absolute name with its dots as given, for the system to resolve.
QString Absolute(const QString& name) {
  const QString given = QDir::fromNativeSeparators(name);
  if (QDir::isAbsolutePath(given)) return given;
  // Qt's own, which knows a drive's current folder ("C:name"), cleans dots.
  if (!given.contains("..")) return QFileInfo(given).absoluteFilePath();
  return QDir::currentPath() + '/' + given;
}

bool IsLink(const QString& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(FileSystemPath(path), error));
}

// An existing folder as the system reaches it, each name as it is listed;
// empty where there is none.
QString SystemFolder(const QString& folder) {
  const QString real = platform::FinalPath(folder).value_or(QFileInfo(folder).canonicalFilePath());
  if (real.isEmpty() || !QFileInfo(real).isDir()) return {};
  return platform::ListedSpelling(real);
}

QString Reached(const QString& absolute, int links) {
  const QFileInfo given(absolute);
  const QString name = given.fileName();
  if (name.isEmpty() || name == "." || name == "..") {
    const QString folder = SystemFolder(absolute);
    return folder.isEmpty() ? QDir::cleanPath(absolute) : folder;
  }
  const QString folder = SystemFolder(given.path());
  if (folder.isEmpty()) return QDir::cleanPath(absolute);
  const QString prefix = folder.endsWith('/') ? folder : folder + '/';
  const QString entry = prefix + platform::ListedName(folder, name);
  if (links >= kMaxLinks || !IsLink(entry)) return entry;
  // The link's own text: a relative one starts from the folder it lies in,
  // and its ".." from where that folder really is.
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(FileSystemPath(entry), error);
  if (error) return entry;
  const QString text = QDir::fromNativeSeparators(QString::fromStdU16String(target.u16string()));
  return Reached(QDir::isAbsolutePath(text) ? text : prefix + text, links + 1);
}

}  // namespace

QString FullPath(const QString& name) {
  const QString absolute = Absolute(name);
  const QString clean = QDir::cleanPath(absolute);
  if (!absolute.contains("..") || absolute.startsWith("//")) return clean;
  // ".." is cleaned away only after a real folder: after a link it leads
  // from where the link leads, which the text does not tell.
  const QStringList parts = absolute.split('/');
  QStringList kept{parts.front()};  // the root: empty, or a drive
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString& part = parts[i];
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      if (kept.size() == 1) continue;  // above the root is the root
      if (kept.back() != ".." && !IsLink(kept.join('/'))) {
        kept.removeLast();
        continue;
      }
    }
    kept << part;
  }
  return kept.size() == 1 ? kept.front() + '/' : kept.join('/');
}

QString JoinIgnoringCase(const QString& dir, const QString& name) {
  const QString prefix = dir.endsWith('/') ? dir : dir + '/';
  // Listed where the system finds the folder: the text may hold a ".." that
  // only the system resolves.
  const QString reached = WrittenPath(dir);
  const QString reachedPrefix = reached.endsWith('/') ? reached : reached + '/';
  const QString wanted = LowerAscii(name);
  QStringList matches;
  const QStringList entries =
      QDir(reached).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries) {
    if (LowerAscii(entry) == wanted && QFileInfo(reachedPrefix + entry).isFile()) matches << entry;
  }
  if (matches.isEmpty()) return prefix + name;
  // Byte order, not locale order, so that every spelling picks the same file.
  return prefix + *std::min_element(
                      matches.begin(), matches.end(),
                      [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
}

Status Reachable(const QString& path) {
  std::error_code error;
  [[maybe_unused]] const auto status = std::filesystem::status(FileSystemPath(path), error);
  if (error != std::errc::permission_denied) return Status::Done();
  return Status::Failed(QString::fromLocal8Bit(error.message()), Cause::kNoAccess);
}

bool IsExistingFile(const QString& path) { return QFileInfo(path).isFile(); }

bool IsDeviceOrPipe(const QString& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(FileSystemPath(path), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

QString WrittenPath(const QString& name) {
  const QString absolute = Absolute(name);
  if (const std::optional<QString> final = platform::FinalPath(absolute)) return *final;
  return Reached(absolute, 0);
}

// Through the platform layer: std::filesystem gets plain paths on Windows,
// which fail past 260 characters.
Sameness CompareFiles(const QString& a, const QString& b) { return platform::CompareFiles(a, b); }

Sameness CompareEntriesIgnoringCase(const QString& a, const QString& b) {
  const QFileInfo first(FullPath(a));
  const QFileInfo second(FullPath(b));
  if (LowerAscii(first.fileName()) != LowerAscii(second.fileName())) return Sameness::kDifferent;
  // path(), not absolutePath(): that one cleans a ".." after a link away.
  return CompareFiles(first.path(), second.path());
}

bool IsSameFile(const QString& a, const QString& b) {
  return CompareFiles(a, b) == Sameness::kSame;
}

bool IsSameEntryIgnoringCase(const QString& a, const QString& b) {
  return CompareEntriesIgnoringCase(a, b) == Sameness::kSame;
}

}  // namespace orvandel
