#include "app/remembered_game.h"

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
Status WriteRefusal(const QString& file) {
  const auto refused = [&file](const QString& reason) {
    return Status(Status::Kind::kCannotWrite, file, reason);
  };
  const QFileInfo info(file);
  std::error_code error;
  std::filesystem::create_directories(QFileInfo(info.absolutePath()).filesystemFilePath(), error);
  if (error) return refused(QString::fromStdString(error.message()));
  QLockFile lock(file + ".lock");
  if (!lock.tryLock(0) && lock.error() == QLockFile::PermissionError) {
    return refused("Permission denied").Because(Cause::kNoAccess);
  }
  QSaveFile replacement(file);
  if (!replacement.open(QIODevice::WriteOnly)) return refused(replacement.errorString());
  replacement.cancelWriting();
  return refused({});
}

}  // namespace

QString RememberedGameFolder(const QSettings& settings) {
  return settings.value(kGameFolderKey).toString();
}

// Written through at once: the program may end right after its start-up.
Status RememberGameFolder(QSettings& settings, const QString& folder) {
  settings.setValue(kGameFolderKey, folder);
  settings.sync();
  // A format error is met reading the file, which the write then replaces.
  if (settings.status() != QSettings::AccessError) return Status::Done();
  return WriteRefusal(settings.fileName());
}

void ForgetGameFolder(QSettings& settings) {
  settings.remove(kGameFolderKey);
  settings.sync();
}

}  // namespace orvandel
