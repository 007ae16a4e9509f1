#include "app/start_up.h"

#include <QFile>
#include <QFileInfo>

#include "app/game_files.h"
#include "app/game_image.h"
#include "app/game_lock.h"
#include "app/write_image_file.h"
#include "files/folder_lock.h"
#include "files/paths.h"
#include "files/whole_read.h"

namespace orvandel {
namespace {

// The game executable must be writable for a later apply; nothing is reported.
void ClearReadOnly(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return;
  const QFile::Permissions permissions = info.permissions();
  if (!permissions.testFlag(QFile::WriteOwner)) {
    QFile::setPermissions(path, permissions | QFile::WriteOwner);
  }
}

}  // namespace

Status RunStartUp(EditState& state, const QString& exeDir, const GameFiles& files,
                  Reporter& reporter, const LockWait& wait) {
  if (state.Started) return Status::AlreadyDone();
  state.Started = true;
  state.ExeDir = exeDir;

  Result<QByteArray> image = ReadWholeFile(files.exe);
  if (!image) return Reported(image.status(), reporter);
  state.ImageSize = static_cast<std::int32_t>(image->size());
  state.Image = std::move(*image);

  ClearReadOnly(files.exe);

  if (Status scanned = CheckAndScan(state, FullPath(files.exe)); !scanned.IsDone()) {
    return Reported(scanned, reporter);
  }
  if (!IsExistingFile(files.backup)) {
    // The notice waits for the user: the folder is locked only after it, so
    // that no other program waits for the user meanwhile.
    reporter.Information(BackupNoticeText(files));
    const Status made =
        ChangeGameLocked(files, wait, reporter, [&](const FolderLock& lock, Reporter& held) {
          return Reported(MakeBackupOnce(files, state, lock), held);
        });
    if (!made.Ok()) return made;
  }
  if (!state.LayoutKnown) TakeLayoutFromBackup(state, ExamineBackup(state, files));
  return Status::Done();
}

}  // namespace orvandel
