#include "app/remembered_game.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

namespace orvandel {
namespace {

constexpr char kGameFolderKey[] = "GameFolder";

// Why the settings file cannot be written: QSettings tells only that it
// could not, so its steps are tried again here for the system's reason
// (its folder made, its lock taken, a replacement made beside it).
QString WriteRefusal(const QString& file) {
  const QString shown = QDir::toNativeSeparators(file);
  const QFileInfo info(file);
  std::error_code error;
  std::filesystem::create_directories(QFileInfo(info.absolutePath()).filesystemFilePath(), error);
  if (error) return "cannot write " + shown + ": " + QString::fromStdString(error.message());
  QLockFile lock(file + ".lock");
  if (!lock.tryLock(0) && lock.error() == QLockFile::PermissionError) {
    return "cannot write " + shown + ": Permission denied";
  }
  QSaveFile replacement(file);
  if (!replacement.open(QIODevice::WriteOnly)) {
    return "cannot write " + shown + ": " + replacement.errorString();
  }
  replacement.cancelWriting();
  return "cannot write " + shown;
}

}  // namespace

QString RememberedGameFolder(const QSettings& settings) {
  return settings.value(kGameFolderKey).toString();
}

// Written through at once: the program may end right after its start-up.
std::optional<QString> RememberGameFolder(QSettings& settings, const QString& folder) {
  settings.setValue(kGameFolderKey, folder);
  settings.sync();
  // A format error is met reading the file, which the write then replaces.
  if (settings.status() != QSettings::AccessError) return std::nullopt;
  return WriteRefusal(settings.fileName());
}

void ForgetGameFolder(QSettings& settings) {
  settings.remove(kGameFolderKey);
  settings.sync();
}

}  // namespace orvandel
