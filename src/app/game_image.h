#pragma once

#include <QString>
#include <optional>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"
#include "files/file_fault.h"
#include "files/folder_lock.h"

namespace orvandel {

// Refuses an image under 1,000,000 bytes, then scans it into state and keeps
// the bytes an apply will write as they were read. Shows one error message and
// returns false when the image is no supported game.
bool CheckAndScan(EditState& state, Reporter& reporter);

// Reads a game executable whole and scans it. A failure names the file.
std::optional<EditState> OpenGameImage(const QString& path, Reporter& reporter);

// "Original EU2.exe is copied to EU2.backup.exe", with the game's own names.
QString BackupNoticeText(const GameFiles& files);

// Whether the one-time backup tells of itself: a script learns of the backup
// once it exists; the window tells before it copies, and so before it locks.
enum class BackupNotice { kShownBefore, kOnceMade };

// The one-time backup: when none exists, a copy of the game executable as it
// is on disk that never replaces a backup made meanwhile. `folderLock` is the
// caller's lock of the game folder. Returns false after its error message
// when no backup could be made.
bool MakeBackupOnce(const GameFiles& files, const FolderLock& folderLock, Reporter& reporter,
                    BackupNotice notice, FileFault fault = FileFault::kNone);

// Why another image is no copy of a scanned game (a different size, bytes
// that differ outside the bytes an apply writes), or nothing when it is one.
std::optional<QString> WhyNoCopy(const EditState& game, QByteArrayView other);

// What the backup beside a scanned game is. A copy of this game has the same
// size and differs from it at no byte outside the bytes an apply writes.
struct BackupView {
  enum class Status { kNone, kFound };
  Status status = Status::kNone;
  // A backup that is no copy: why (kBackupNoCopy); one that cannot be read:
  // the read failure.
  std::optional<Failure> problem;
  // A backup that is a copy: the backup decoded at the game's sites.
  std::optional<EditState> original;
};
BackupView ExamineBackup(const EditState& game, const GameFiles& files);

// An image whose sites all test land tells no layout; a backup that is a copy
// of it may, and then its layout is the game's.
void TakeLayoutFromBackup(EditState& game, const BackupView& backup);

}  // namespace orvandel
