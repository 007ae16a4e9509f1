#include "app/game_image.h"

#include <QFileInfo>

#include "files/whole_file.h"
#include "image/scanner.h"
#include "image/site_bytes.h"

namespace orvandel {
namespace {

// Names the file in every failure that comes without one.
class PathReporter : public Reporter {
 public:
  PathReporter(QString path, Reporter& next) : path_(std::move(path)), next_(next) {}
  void Error(const QString& text) override { next_.Error(text); }
  void Information(const QString& text) override { next_.Information(text); }
  void Fail(const Failure& failure) override {
    Failure named = failure;
    if (named.path.isEmpty()) named.path = path_;
    next_.Fail(named);
  }

 private:
  const QString path_;
  Reporter& next_;
};

}  // namespace

bool CheckAndScan(EditState& state, Reporter& reporter) {
  if (state.ImageSize < kMinImageSize) {
    reporter.Fail({Failure::Kind::kTooSmall, {}, {}, state.ImageSize});
    return false;
  }
  if (!ScanCheckSites(state, reporter)) return false;
  state.SiteBytesAsRead = SiteBytes(state, state.Image);
  return true;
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

QString BackupNoticeText(const GameFiles& files) {
  return "Original " + files.exeName + " is copied to " + files.backupName;
}

bool MakeBackupOnce(const GameFiles& files, const FolderLock& folderLock, Reporter& reporter,
                    BackupNotice notice, FileFault fault) {
  if (IsExistingFile(files.backup)) return true;
  const CopyOutcome copy = CopyFileWithoutReplacing(files.exe, files.backup, folderLock, fault);
  if (!copy) {
    reporter.Fail({Failure::Kind::kBackupNotMade, FullPath(files.backup), copy.reason});
    return false;
  }
  if (notice == BackupNotice::kOnceMade) reporter.Information(BackupNoticeText(files));
  return true;
}

std::optional<QString> WhyNoCopy(const EditState& game, QByteArrayView other) {
  const qint64 differences = DifferencesOutsideSites(game, other);
  if (differences == 0) return std::nullopt;
  if (differences < 0) {
    return QString("the sizes differ");
  }
  return QString("%1 %2 outside the check sites")
      .arg(differences)
      .arg(differences == 1 ? "byte differs" : "bytes differ");
}

BackupView ExamineBackup(const EditState& game, const GameFiles& files) {
  BackupView view;
  if (!IsExistingFile(files.backup)) return view;
  view.status = BackupView::Status::kFound;
  FailureCatcher catcher;
  const std::optional<QByteArray> bytes = ReadWholeFile(files.backup, catcher);
  if (!bytes) {
    view.problem = catcher.caught;
    return view;
  }
  if (const std::optional<QString> why = WhyNoCopy(game, *bytes)) {
    view.problem =
        Failure{Failure::Kind::kBackupNoCopy, FullPath(files.backup), *why, 0, FullPath(files.exe)};
    return view;
  }
  view.original = DecodeAtSites(game, *bytes);
  return view;
}

void TakeLayoutFromBackup(EditState& game, const BackupView& backup) {
  if (game.LayoutKnown || !backup.original || !backup.original->LayoutKnown) return;
  game.Layout24 = backup.original->Layout24;
  game.LayoutKnown = true;
}

}  // namespace orvandel
