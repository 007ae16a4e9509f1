#include "files/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <limits>
#include <new>

namespace orvandel {
namespace {

QString Quoted(const QString& path) { return "\"" + path + "\""; }

QString LowerAscii(QString text) {
  for (QChar& c : text) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return text;
}

// Sizes beyond this cannot be held by the 32-bit counts of the file layer.
constexpr qint64 kMaxFileSize = std::numeric_limits<std::int32_t>::max() - 10;

std::optional<QByteArray> Allocate(qint64 size, FileFault fault) {
  if (fault == FileFault::kNoMemory || size > kMaxFileSize) return std::nullopt;
  try {
    QByteArray buffer(size, Qt::Uninitialized);
    if (buffer.size() != size) return std::nullopt;
    return buffer;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

QString FullPath(const QString& name) {
  return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

QString LowerCasedFullPath(const QString& name) { return LowerAscii(FullPath(name)); }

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

std::optional<QByteArray> ReadWholeFile(const QString& name, Reporter& reporter, FileFault fault) {
  const QString full = FullPath(name);
  const QString shown = LowerAscii(full);
  if (!IsExistingFile(full)) {
    reporter.Error("File: " + Quoted(shown) + "does not exist!");
    return std::nullopt;
  }
  QFile file(full);
  if (fault == FileFault::kOpenRead || !file.open(QIODevice::ReadOnly)) {
    reporter.Error("Cannot open file: " + Quoted(shown) + " !");
    return std::nullopt;
  }
  const qint64 size = fault == FileFault::kSizeUnknown ? -1 : file.size();
  if (size < 0) {
    reporter.Error("Cannot read file: " + Quoted(shown) + " !");
    return std::nullopt;
  }
  std::optional<QByteArray> buffer = Allocate(size, fault);
  if (!buffer) {
    reporter.Error("Cannot alocate " + QString::number(size) + " bytes !");
    return std::nullopt;
  }
  qint64 read = fault == FileFault::kReadError ? -1 : file.read(buffer->data(), size);
  if (fault == FileFault::kShortRead && read > 0) read -= 1;
  file.close();
  if (read < 0 || file.error() != QFileDevice::NoError) {
    reporter.Error("Cannot read file: " + Quoted(shown) + " !");
    return std::nullopt;
  }
  if (read != size) {
    reporter.Error("Cannot read whole content of file: " + Quoted(shown) + " !");
    return std::nullopt;
  }
  return buffer;
}

bool WriteImageFile(const QString& name, QByteArrayView bytes, Reporter& reporter,
                    FileFault fault) {
  const QString full = FullPath(name);
  const QString shown = LowerAscii(full);
  const QFileInfo target(full);
  // A file without owner write permission counts as read-only, also for root.
  const bool readOnly =
      target.exists() && (!target.isFile() || !target.permissions().testFlag(QFile::WriteOwner));

  QSaveFile file(full);
  file.setDirectWriteFallback(false);
  if (readOnly || fault == FileFault::kCreate || !file.open(QIODevice::WriteOnly)) {
    reporter.Error("Cannot create file " + Quoted(shown) + " on disk !");
    return false;
  }
  if (target.exists()) file.setPermissions(target.permissions());

  const qint64 count = bytes.size();
  qint64 written = -1;
  if (fault == FileFault::kShortWrite) {
    written = file.write(bytes.data(), count / 2);
    if (written == count) written = count - 1;
  } else if (fault != FileFault::kWriteError) {
    written = file.write(bytes.data(), count);
  }
  if (written < 0) {
    file.cancelWriting();
    reporter.Error("Cannot write file: " + Quoted(shown) + " !");
    return false;
  }
  if (written != count) {
    file.cancelWriting();
    reporter.Error("Cannot write whole content of file: " + Quoted(shown) + " !");
    return false;
  }
  if (fault == FileFault::kReplace) file.cancelWriting();
  if (!file.commit()) {
    reporter.Error("Cannot write file: " + Quoted(shown) + " !");
    return false;
  }
  return true;
}

bool CopyFileAtomically(const QString& from, const QString& to, FileFault fault) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return false;
  QSaveFile target(to);
  target.setDirectWriteFallback(false);
  if (!target.open(QIODevice::WriteOnly)) return false;
  constexpr qint64 kChunk = 1 << 20;
  QByteArray chunk(kChunk, Qt::Uninitialized);
  qint64 copied = 0;
  for (;;) {
    const qint64 got = source.read(chunk.data(), kChunk);
    if (got < 0) {
      target.cancelWriting();
      return false;
    }
    if (got == 0) break;
    if (target.write(chunk.constData(), got) != got) {
      target.cancelWriting();
      return false;
    }
    copied += got;
  }
  // A copy shorter than the source would be a broken backup that is never replaced.
  if (fault == FileFault::kBackupCopy || copied != source.size()) {
    target.cancelWriting();
    return false;
  }
  return target.commit();
}

}  // namespace orvandel
