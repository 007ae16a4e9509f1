#include "app/start_up.h"

#include <QFile>
#include <QFileInfo>

#include "app/game_files.h"
#include "app/game_image.h"
#include "files/whole_file.h"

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

bool RunStartUp(EditState& state, const QString& exeDir, Reporter& reporter, FileFault fault) {
  if (state.Started) return false;
  state.Started = true;
  state.ExeDir = exeDir;

  // Every spelling of the name reaches this one file, so it is looked up once.
  const QString game = JoinIgnoringCase(exeDir, kGameExeName);
  std::optional<QByteArray> image = ReadWholeFile(game, reporter, fault);
  if (!image) return false;
  state.ImageSize = static_cast<std::int32_t>(image->size());
  state.Image = std::move(*image);

  ClearReadOnly(game);

  if (!CheckAndScan(state, reporter)) return false;
  return MakeBackupOnce({game, BackupInFolder(exeDir), "EU2.exe", kBackupName}, reporter, fault);
}

}  // namespace orvandel
