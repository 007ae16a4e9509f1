#include "app/game_image.h"

#include <QFileInfo>

#include "files/whole_file.h"
#include "image/scanner.h"

namespace orvandel {
namespace {

// Puts the file's path in front of every message that passes.
class PathReporter : public Reporter {
 public:
  PathReporter(QString path, Reporter& next) : path_(std::move(path)), next_(next) {}
  void Error(const QString& text) override { next_.Error(path_ + ": " + text); }
  void Information(const QString& text) override { next_.Information(path_ + ": " + text); }

 private:
  const QString path_;
  Reporter& next_;
};

}  // namespace

bool CheckAndScan(EditState& state, Reporter& reporter) {
  if (state.ImageSize < kMinImageSize) {
    reporter.Error("EU2.exe does not match!");
    return false;
  }
  return ScanCheckSites(state, reporter);
}

std::optional<EditState> OpenGameImage(const QString& path, Reporter& reporter) {
  std::optional<QByteArray> image = ReadWholeFile(path, reporter);
  if (!image) return std::nullopt;
  EditState state;
  state.ExeDir = QFileInfo(FullPath(path)).absolutePath();
  state.ImageSize = static_cast<std::int32_t>(image->size());
  state.Image = std::move(*image);
  PathReporter named(FullPath(path), reporter);
  if (!CheckAndScan(state, named)) return std::nullopt;
  return state;
}

bool MakeBackupOnce(const GameFiles& files, Reporter& reporter, FileFault fault) {
  if (IsExistingFile(files.backup)) return true;
  reporter.Information("Original " + files.exeName + " is copied to " + files.backupName);
  if (CopyFileWithoutReplacing(files.exe, files.backup, fault)) return true;
  reporter.Error("Cannot create backup file: \"" + LowerCasedFullPath(files.backup) + "\" !");
  return false;
}

}  // namespace orvandel
