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
Status KeepsCheckSites(const GameFiles& files, const EditState& sites, QByteArrayView bytes) {
  const std::optional<SiteOverlap> overlap = OverwrittenSite(sites, bytes);
  if (!overlap) return Status::Done();
  return Status(Status::Kind::kSitesOverlap, FullPath(files.exe), OverlapReason(*overlap));
}

Status WriteImageFile(const GameFiles& files, const FolderLock& folderLock, const ImageWrite& write,
                      Reporter& reporter) {
  const QString exe = FullPath(files.exe);
  if (write.readAtStartUp) {
    // Anything done to the file since start-up (another program's apply, a
    // game update) would be undone by writing the whole image read then.
    // Compared chunk by chunk: the file is read only to be checked.
    const Result<ImageComparison> onDisk =
        CompareWithImage(*write.readAtStartUp, exe, folderLock.Ref());
    if (onDisk ? !HoldsImageAsRead(*write.readAtStartUp, *onDisk)
               : onDisk.status().kind == Status::Kind::kMissing) {
      return Reported(Status(Status::Kind::kChangedMeanwhile, exe), reporter);
    }
    if (!onDisk) return Reported(onDisk.status(), reporter);
  }
  if (Status kept = KeepsCheckSites(files, write.sites, write.bytes); !kept.IsDone()) {
    return Reported(kept, reporter);
  }
  // The new file is made before any backup, so that a failure changes nothing.
  // The game as found, in the folder locked: a link put in its place since
  // is not followed.
  Replacement replacement(folderLock, QFileInfo(exe).fileName());
  if (Status cannot = replacement.Prepare(); !cannot.IsDone()) return Reported(cannot, reporter);
  if (write.makeBackup) {
    const Status backup = MakeBackupOnce(files, write.sites, folderLock);
    if (!backup.Ok()) return Reported(backup, reporter);
    // A script learns of the backup once it exists.
    if (backup.IsDone()) reporter.Information(BackupNoticeText(files));
  }
  return Reported(replacement.Commit(write.bytes), reporter);
}

}  // namespace orvandel
