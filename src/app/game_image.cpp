#include "app/game_image.h"

#include <QFileInfo>
#include <algorithm>

#include "files/copy.h"
#include "files/paths.h"
#include "files/whole_read.h"
#include "image/scanner.h"
#include "image/site_bytes.h"

namespace orvandel {
namespace {

// Names the file in every failure that comes without one.
class PathReporter : public ForwardingReporter {
 public:
  PathReporter(QString path, Reporter& next) : ForwardingReporter(next), path_(std::move(path)) {}
  void Fail(const Failure& failure) override {
    Failure named = failure;
    if (named.path.isEmpty()) named.path = path_;
    next_.Fail(named);
  }

 private:
  const QString path_;
};

// The bytes up to the last site any scan can find: the first site within
// the first search, each next one at most the largest gap after it.
constexpr qint64 kScannedBytes =
    kFirstSearchEnd + qint64{kEffectCount - 1} * kNextSiteMaxGap + kSiteLength;

// The size check against the whole file's size, the scan on state.Image.
bool CheckSizeAndScan(EditState& state, qint64 fileSize, Reporter& reporter) {
  if (fileSize < kMinImageSize) {
    reporter.Fail({Failure::Kind::kTooSmall, {}, {}, fileSize});
    return false;
  }
  if (!ScanCheckSites(state, reporter)) return false;
  state.SiteBytesAsRead = SiteBytes(state, state.Image);
  return true;
}

// A file compared with a game's bytes: first state.Image, then, where that
// holds only the first bytes, what `rest` reads on, `size` bytes in all.
// Chunks of the two files never straddle the end of state.Image, so that each
// comes from one place. Failures to read the game go to `gameReporter`.
std::optional<ImageComparison> Compare(const EditState& game, qint64 size, ChunkedFile* rest,
                                       Reporter& gameReporter, const QString& path,
                                       Reporter& reporter, const platform::FolderRef& locked = {}) {
  const std::unique_ptr<ChunkedFile> file = ChunkedFile::Open(path, reporter, locked);
  if (!file) return std::nullopt;
  ImageComparison result;
  if (file->Size() != size) return result;
  SiteComparison comparison(game);
  const qint64 inMemory = std::min<qint64>(game.ImageSize, size);
  for (qint64 offset = 0; offset < size;) {
    const qint64 length = std::min(kReadChunkSize, (offset < inMemory ? inMemory : size) - offset);
    std::optional<QByteArrayView> mine;
    if (offset < inMemory) {
      mine = QByteArrayView(game.Image.constData() + offset, length);
    } else if (rest) {
      mine = rest->Next(length, gameReporter);
      if (!mine) return std::nullopt;
    }
    const std::optional<QByteArrayView> other = file->Next(length, reporter);
    if (!other) return std::nullopt;
    // Fewer bytes than asked come only from a file that grew, then shrank.
    if (!mine || mine->size() != length || other->size() != length) return result;
    comparison.Add(offset, *mine, *other);
    offset += length;
  }
  // A file that grew meanwhile is of another size by now.
  const std::optional<QByteArrayView> beyond = file->Next(1, reporter);
  if (!beyond) return std::nullopt;
  if (!beyond->isEmpty()) return result;
  result.sameSize = true;
  result.differences = comparison.Differences();
  result.siteBytes = comparison.OtherSiteBytes();
  return result;
}

// The backup judged by its comparison with the game, or by its read failure.
void JudgeBackup(BackupView& view, const std::optional<ImageComparison>& comparison,
                 const FailureCatcher& catcher, const EditState& game, const GameFiles& files) {
  if (!comparison) {
    view.problem = catcher.caught;
    return;
  }
  if (const std::optional<QString> why = WhyNoCopy(*comparison)) {
    view.problem =
        Failure{Failure::Kind::kBackupNoCopy, FullPath(files.backup), *why, 0, FullPath(files.exe)};
    return;
  }
  view.original = DecodeSiteBytes(game, comparison->siteBytes);
}

}  // namespace

bool CheckAndScan(EditState& state, Reporter& reporter) {
  return CheckSizeAndScan(state, state.ImageSize, reporter);
}

std::optional<EditState> OpenGameImage(const QString& path, Reporter& reporter,
                                       const platform::FolderRef& locked) {
  std::optional<QByteArray> image = ReadWholeFile(path, reporter, locked);
  if (!image) return std::nullopt;
  EditState state;
  state.ExeDir = QFileInfo(FullPath(path)).absolutePath();
  state.ImageSize = static_cast<std::int32_t>(image->size());
  state.Image = std::move(*image);
  PathReporter named(FullPath(path), reporter);
  if (!CheckAndScan(state, named)) return std::nullopt;
  return state;
}

std::optional<GameOnDisk> ScanGameOnDisk(const QString& path, Reporter& reporter) {
  GameOnDisk game;
  game.rest = ChunkedFile::Open(path, reporter);
  if (!game.rest) return std::nullopt;
  game.size = game.rest->Size();
  // As ReadWholeFile refuses it: no game is that large, and apply could not read it.
  if (game.size > kMaxWholeFileSize) {
    reporter.Fail({Failure::Kind::kNoMemory, FullPath(path), "Cannot allocate memory", game.size});
    return std::nullopt;
  }
  std::optional<QByteArray> first = game.rest->Take(std::min(kScannedBytes, game.size), reporter);
  if (!first) return std::nullopt;
  game.state.ExeDir = QFileInfo(FullPath(path)).absolutePath();
  game.state.Image = std::move(*first);
  game.state.ImageSize = static_cast<std::int32_t>(game.state.Image.size());
  PathReporter named(FullPath(path), reporter);
  if (!CheckSizeAndScan(game.state, game.size, named)) return std::nullopt;
  return game;
}

std::optional<ImageComparison> CompareWithImage(const EditState& game, const QString& path,
                                                Reporter& reporter,
                                                const platform::FolderRef& locked) {
  return Compare(game, game.ImageSize, nullptr, reporter, path, reporter, locked);
}

bool HoldsImageAsRead(const EditState& game, const ImageComparison& file) {
  return file.sameSize && file.differences == 0 && file.siteBytes == game.SiteBytesAsRead;
}

QString BackupNoticeText(const GameFiles& files) {
  return "Original " + files.exeName + " is copied to " + files.backupName;
}

std::optional<QString> AdoptableBackup(const EditState& game, const GameFiles& files) {
  if (files.backupBesideLink.isEmpty() || !IsExistingFile(files.backupBesideLink)) {
    return std::nullopt;
  }
  FailureCatcher unreadable;
  const std::optional<ImageComparison> comparison =
      CompareWithImage(game, files.backupBesideLink, unreadable);
  if (!comparison || WhyNoCopy(*comparison)) return std::nullopt;
  return files.backupBesideLink;
}

bool MakeBackupOnce(const GameFiles& files, const EditState& game, const FolderLock& folderLock,
                    Reporter& reporter, BackupNotice notice) {
  if (IsExistingFile(files.backup)) return true;
  // A backup made beside a link by an earlier version holds the game as it
  // was before that version's first change; the game itself no longer does.
  const QString source = AdoptableBackup(game, files).value_or(files.exe);
  const CopyOutcome copy = CopyFileWithoutReplacing(source, files.backup, folderLock);
  if (!copy) {
    reporter.Fail(*copy.failure);
    return false;
  }
  if (notice == BackupNotice::kOnceMade) reporter.Information(BackupNoticeText(files));
  return true;
}

std::optional<QString> WhyNoCopy(const ImageComparison& comparison) {
  if (!comparison.sameSize) return QString("the sizes differ");
  if (comparison.differences == 0) return std::nullopt;
  return QString("%1 %2 outside the check sites")
      .arg(comparison.differences)
      .arg(comparison.differences == 1 ? "byte differs" : "bytes differ");
}

BackupView ExamineBackup(const EditState& game, const GameFiles& files,
                         const platform::FolderRef& locked) {
  BackupView view;
  if (!IsExistingFile(files.backup)) return view;
  view.status = BackupView::Status::kFound;
  FailureCatcher catcher;
  JudgeBackup(view, CompareWithImage(game, files.backup, catcher, locked), catcher, game, files);
  return view;
}

std::optional<BackupView> ExamineBackup(GameOnDisk& game, const GameFiles& files,
                                        Reporter& reporter) {
  BackupView view;
  if (!IsExistingFile(files.backup)) return view;
  view.status = BackupView::Status::kFound;
  FailureCatcher gameFailure;
  FailureCatcher catcher;
  const std::optional<ImageComparison> comparison =
      Compare(game.state, game.size, game.rest.get(), gameFailure, files.backup, catcher);
  if (gameFailure.caught) {
    reporter.Fail(*gameFailure.caught);
    return std::nullopt;
  }
  JudgeBackup(view, comparison, catcher, game.state, files);
  return view;
}

void TakeLayoutFromBackup(EditState& game, const BackupView& backup) {
  if (game.LayoutKnown || !backup.original || !backup.original->LayoutKnown) return;
  game.Layout24 = backup.original->Layout24;
  game.LayoutKnown = true;
}

}  // namespace orvandel
