#include "app/start_up.h"

#include <QFile>
#include <QFileInfo>

#include "files/whole_file.h"
#include "image/scanner.h"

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

bool MakeBackup(const QString& exeDir, const QString& game, Reporter& reporter, FileFault fault) {
  const QString backup = JoinIgnoringCase(exeDir, kBackupName);
  if (IsExistingFile(backup)) return true;
  reporter.Information("Original EU2.exe is copied to EU2.backup.exe");
  if (CopyFileWithoutReplacing(game, backup, fault)) return true;
  reporter.Error("Cannot create backup file: \"" + LowerCasedFullPath(backup) + "\" !");
  return false;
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

  if (state.ImageSize < kMinImageSize) {
    reporter.Error("EU2.exe does not match!");
    return false;
  }
  if (!ScanCheckSites(state, reporter)) return false;
  return MakeBackup(exeDir, game, reporter, fault);
}

}  // namespace orvandel
