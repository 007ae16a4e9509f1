#include "app/game_image.h"

#include <QFileInfo>
#include <algorithm>

#include "core/reporter.h"
#include "files/copy.h"
#include "files/paths.h"
#include "files/whole_read.h"
#include "image/scanner.h"
#include "image/site_bytes.h"

namespace orvandel {
namespace {

// The bytes up to the last site any scan can find: the first site within
// the first search, each next one at most the largest gap after it.
constexpr qint64 kScannedBytes =
    kFirstSearchEnd + qint64{kEffectCount - 1} * kNextSiteMaxGap + kSiteLength;

// The size check against the whole file's size, the scan on state.Image.
Status CheckSizeAndScan(EditState& state, qint64 fileSize, const QString& path) {
  if (fileSize < kMinImageSize) return Status(Status::Kind::kTooSmall, path, {}, fileSize);
  FailureCatcher scan;
  if (!ScanCheckSites(state, scan)) {
    const Status::Kind kind = scan.caught ? scan.caught->kind : Status::Kind::kNoCheckSites;
    return Status(kind, path);
  }
  state.SiteBytesAsRead = SiteBytes(state, state.Image);
  return Status::Done();
}

// A file compared with a game's bytes: first state.Image, then, where that
// holds only the first bytes, what `rest` reads on, `size` bytes in all.
// Chunks of the two files never straddle the end of state.Image, so that each
// comes from one place. A failure to read the game is also kept as
// `restFailure`.
Result<ImageComparison> Compare(const EditState& game, qint64 size, ChunkedFile* rest,
                                Status& restFailure, const QString& path,
                                const platform::FolderRef& locked = {}) {
  const Result<std::unique_ptr<ChunkedFile>> opened = ChunkedFile::Open(path, locked);
  if (!opened) return opened.status();
  ChunkedFile* const file = opened->get();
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
      const Result<QByteArrayView> next = rest->Next(length);
      if (!next) {
        restFailure = next.status();
        return restFailure;
      }
      mine = *next;
    }
    const Result<QByteArrayView> other = file->Next(length);
    if (!other) return other.status();
    // Fewer bytes than asked come only from a file that grew, then shrank.
    if (!mine || mine->size() != length || other->size() != length) return result;
    comparison.Add(offset, *mine, *other);
    offset += length;
  }
  // A file that grew meanwhile is of another size by now.
  const Result<QByteArrayView> beyond = file->Next(1);
  if (!beyond) return beyond.status();
  if (!beyond->isEmpty()) return result;
  result.sameSize = true;
  result.differences = comparison.Differences();
  result.siteBytes = comparison.OtherSiteBytes();
  return result;
}

// The backup judged by its comparison with the game, or by its read failure.
void JudgeBackup(BackupView& view, const Result<ImageComparison>& comparison, const EditState& game,
                 const GameFiles& files) {
  if (!comparison) {
    view.problem = comparison.status();
    return;
  }
  if (const std::optional<QString> why = WhyNoCopy(*comparison)) {
    view.problem =
        Status(Status::Kind::kBackupNoCopy, FullPath(files.backup), *why, 0, FullPath(files.exe));
    return;
  }
  view.original = DecodeSiteBytes(game, comparison->siteBytes);
}

}  // namespace

Status CheckAndScan(EditState& state, const QString& path) {
  return CheckSizeAndScan(state, state.ImageSize, path);
}

Result<EditState> OpenGameImage(const QString& path, const platform::FolderRef& locked) {
  Result<QByteArray> image = ReadWholeFile(path, locked);
  if (!image) return image.status();
  EditState state;
  state.ExeDir = QFileInfo(FullPath(path)).absolutePath();
  state.ImageSize = static_cast<std::int32_t>(image->size());
  state.Image = std::move(*image);
  if (Status scanned = CheckAndScan(state, FullPath(path)); !scanned.IsDone()) return scanned;
  return state;
}

Result<GameOnDisk> ScanGameOnDisk(const QString& path) {
  GameOnDisk game;
  Result<std::unique_ptr<ChunkedFile>> opened = ChunkedFile::Open(path);
  if (!opened) return opened.status();
  game.rest = std::move(*opened);
  game.size = game.rest->Size();
  // As ReadWholeFile refuses it: no game is that large, and apply could not read it.
  if (game.size > kMaxWholeFileSize) {
    return Status(Status::Kind::kNoMemory, FullPath(path), "Cannot allocate memory", game.size);
  }
  Result<QByteArray> first = game.rest->Take(std::min(kScannedBytes, game.size));
  if (!first) return first.status();
  game.state.ExeDir = QFileInfo(FullPath(path)).absolutePath();
  game.state.Image = std::move(*first);
  game.state.ImageSize = static_cast<std::int32_t>(game.state.Image.size());
  if (Status scanned = CheckSizeAndScan(game.state, game.size, FullPath(path)); !scanned.IsDone()) {
    return scanned;
  }
  return game;
}

Result<ImageComparison> CompareWithImage(const EditState& game, const QString& path,
                                         const platform::FolderRef& locked) {
  Status unused;
  return Compare(game, game.ImageSize, nullptr, unused, path, locked);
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
  const Result<ImageComparison> comparison = CompareWithImage(game, files.backupBesideLink);
  if (!comparison || WhyNoCopy(*comparison)) return std::nullopt;
  return files.backupBesideLink;
}

Status MakeBackupOnce(const GameFiles& files, const EditState& game, const FolderLock& folderLock) {
  if (IsExistingFile(files.backup)) return Status::AlreadyDone();
  // A backup made beside a link by an earlier version holds the game as it
  // was before that version's first change; the game itself no longer does.
  const QString source = AdoptableBackup(game, files).value_or(files.exe);
  if (Status copy = CopyFileWithoutReplacing(source, files.backup, folderLock); !copy.Ok()) {
    return copy;
  }
  return Status::Done();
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
  view.found = true;
  JudgeBackup(view, CompareWithImage(game, files.backup, locked), game, files);
  return view;
}

Result<BackupView> ExamineBackup(GameOnDisk& game, const GameFiles& files) {
  BackupView view;
  if (!IsExistingFile(files.backup)) return view;
  view.found = true;
  Status gameFailure;
  const Result<ImageComparison> comparison =
      Compare(game.state, game.size, game.rest.get(), gameFailure, files.backup);
  if (!gameFailure.IsDone()) return gameFailure;
  JudgeBackup(view, comparison, game.state, files);
  return view;
}

void TakeLayoutFromBackup(EditState& game, const BackupView& backup) {
  if (game.LayoutKnown || !backup.original || !backup.original->LayoutKnown) return;
  game.Layout24 = backup.original->Layout24;
  game.LayoutKnown = true;
}

}  // namespace orvandel
