#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/status.h"
#include "files/chunked_file.h"
#include "files/folder_lock.h"

namespace orvandel {

// Refuses an image under 1,000,000 bytes, then scans it into state and keeps
// the bytes an apply will write as they were read: kTooSmall or kNoCheckSites
// for the file `path` when the image is no supported game.
Status CheckAndScan(EditState& state, const QString& path);

// Reads a game executable whole and scans it. A failure names the file. A
// file of the locked folder `locked` is read through the lock's handle.
Result<EditState> OpenGameImage(const QString& path, const platform::FolderRef& locked = {});

// A game executable read only as far as its check sites, for what only shows
// it: state.Image holds the file's first bytes, which hold every site a scan
// can find; the rest is read on only where it is compared with the backup.
struct GameOnDisk {
  EditState state;
  qint64 size = 0;  // the whole file's
  // The file, read as far as the end of state.Image.
  std::unique_ptr<ChunkedFile> rest;
};

// Scans a game executable from its first bytes, with the checks and failures
// of OpenGameImage.
Result<GameOnDisk> ScanGameOnDisk(const QString& path);

// How a file compares with a scanned game's image.
struct ImageComparison {
  bool sameSize = false;
  // Where of the same size: bytes that differ outside the bytes an apply
  // writes, and the file's own bytes there, as SiteBytes gives them.
  qint64 differences = 0;
  QByteArray siteBytes;
};

// Compares the file at `path` with the game's image in memory, reading the file
// chunk by chunk, never whole; a failure to read it as ReadWholeFile fails.
Result<ImageComparison> CompareWithImage(const EditState& game, const QString& path,
                                         const platform::FolderRef& locked = {});

// True when the file holds every byte of the game's image as it was read.
bool HoldsImageAsRead(const EditState& game, const ImageComparison& file);

// "Original EU2.exe is copied to EU2.backup.exe", with the game's own names.
QString BackupNoticeText(const GameFiles& files);

// A backup that a version before this one made beside the link through which
// the game was named, where it is a copy of the scanned `game` (same size, no
// difference outside the bytes an apply writes): the one-time backup is made
// from it rather than from the game. Nothing otherwise: such a file is then
// left alone and never used.
std::optional<QString> AdoptableBackup(const EditState& game, const GameFiles& files);

// The one-time backup: when none exists, a copy of the game executable as it
// is on disk (or of an adoptable backup) that never replaces a backup made
// meanwhile. `game` is the game as scanned; `folderLock` the caller's lock of
// the game's folder. kDone when it made one, kAlreadyDone where one existed;
// else as CopyFileWithoutReplacing fails. Reports nothing.
Status MakeBackupOnce(const GameFiles& files, const EditState& game, const FolderLock& folderLock);

// Why a file is no copy of a scanned game (a different size, bytes that
// differ outside the bytes an apply writes), or nothing when it is one.
std::optional<QString> WhyNoCopy(const ImageComparison& comparison);

// What the backup beside a scanned game is. A copy of this game has the same
// size and differs from it at no byte outside the bytes an apply writes.
struct BackupView {
  bool found = false;  // a file of its name exists
  // Done; for a backup that is no copy, why (kBackupNoCopy); for one that
  // cannot be read, the read failure.
  Status problem;
  // A backup that is a copy: the backup decoded at the game's sites, its
  // bytes there as SiteBytesAsRead, its Image empty (see DecodeSiteBytes).
  std::optional<EditState> original;
};
BackupView ExamineBackup(const EditState& game, const GameFiles& files,
                         const platform::FolderRef& locked = {});

// The same for a game on disk, whose rest it reads in step with the backup:
// a failure to read the game is this one's.
Result<BackupView> ExamineBackup(GameOnDisk& game, const GameFiles& files);

// An image whose sites all test land tells no layout; a backup that is a copy
// of it may, and then its layout is the game's.
void TakeLayoutFromBackup(EditState& game, const BackupView& backup);

}  // namespace orvandel
