#include "app/write_image_file.h"

#include <QFileInfo>

#include "app/game_image.h"
#include "core/effect_catalogue.h"
#include "files/paths.h"
#include "files/replace.h"
#include "image/site_bytes.h"

namespace orvandel {
namespace {

QString Key(int effect) {
  const std::string_view key = EffectCatalogue::Record(effect).settingsKey;
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

QString OverlapReason(const SiteOverlap& overlap) {
  const QString byte = "the byte at offset " + QString::number(overlap.position);
  const QString found = "by which the check site of " + Key(overlap.site) + " is found";
  if (overlap.writtenBy < 0) return byte + " would change, " + found;
  const char* what = overlap.writtenOffset == 12 ? "level" : "field";
  return QString("the new %1 of %2 would change %3, %4")
      .arg(what, Key(overlap.writtenBy), byte, found);
}

}  // namespace

// A game whose sites no scan finds again could never be opened or restored here.
bool KeepsCheckSites(const GameFiles& files, const EditState& sites, QByteArrayView bytes,
                     Reporter& reporter) {
  const std::optional<SiteOverlap> overlap = OverwrittenSite(sites, bytes);
  if (!overlap) return true;
  reporter.Fail({Failure::Kind::kSitesOverlap, FullPath(files.exe), OverlapReason(*overlap)});
  return false;
}

Outcome WriteImageFile(const GameFiles& files, const FolderLock& folderLock,
                       const ImageWrite& write, Reporter& reporter) {
  const QString exe = FullPath(files.exe);
  if (write.readAtStartUp) {
    // Anything done to the file since start-up (another program's apply, a
    // game update) would be undone by writing the whole image read then.
    // Compared chunk by chunk: the file is read only to be checked.
    FailureCatcher reread;
    const std::optional<ImageComparison> onDisk =
        CompareWithImage(*write.readAtStartUp, exe, reread, folderLock.Ref());
    if (onDisk ? !HoldsImageAsRead(*write.readAtStartUp, *onDisk)
               : reread.caught->kind == Failure::Kind::kMissing) {
      reporter.Fail({Failure::Kind::kChangedMeanwhile, exe, {}});
      return Outcome::kCannotUseInput;
    }
    if (!onDisk) {
      reporter.Fail(*reread.caught);
      return Outcome::kCannotWrite;
    }
  }
  if (!KeepsCheckSites(files, write.sites, write.bytes, reporter)) return Outcome::kCannotUseInput;
  // The new file is made before any backup, so that a failure changes nothing.
  // The game as found, in the folder locked: a link put in its place since
  // is not followed.
  Replacement replacement(folderLock, QFileInfo(exe).fileName());
  if (const std::optional<Failure> cannot = replacement.Prepare()) {
    reporter.Fail(*cannot);
    return cannot->kind == Failure::Kind::kHeldOpen ? Outcome::kBusy : Outcome::kCannotWrite;
  }
  if (write.makeBackup &&
      !MakeBackupOnce(files, write.sites, folderLock, reporter, BackupNotice::kOnceMade)) {
    return Outcome::kCannotWrite;
  }
  switch (replacement.Commit(write.bytes, reporter)) {
    case ReplaceResult::kReplaced:
      return Outcome::kDone;
    case ReplaceResult::kUnconfirmed:
      return Outcome::kChangedUnconfirmed;
    case ReplaceResult::kHeld:
      return Outcome::kBusy;
    case ReplaceResult::kUnchanged:
      break;
  }
  return Outcome::kReplaceFailed;
}

}  // namespace orvandel
