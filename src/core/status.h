#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <utility>

namespace orvandel {

// What the system's reason comes to, told by the system's own error code,
// whatever language it words the reason in: what a front end chooses its
// help by.
enum class Cause {
  kUnknown,
  kNoAccess,       // this user may not read or write it
  kReadOnlyMark,   // the file is marked read-only
  kUnchangeable,   // marked so that nobody may change it (immutable, append-only)
  kReadOnlyDrive,  // the drive or its mount is read-only
  kDriveFull,      // no space left, or the user's quota is used up
  kHeldByProgram,  // another program holds the file open
};

// What came of a file call or a use case: done, or what went wrong, with the
// file concerned and the system's reason. Every call from the file layer up
// gives one, and each front end words it in its own way.
struct [[nodiscard]] Status {
  enum class Kind {
    kDone,         // as asked
    kAlreadyDone,  // the files held what was asked already; nothing written
    kExists,       // the name a call was to make is taken
    // A system call failed for `reason`: the file layer says what it was
    // for (As) before the status leaves it.
    kFailed,

    kMissing,             // no such file (a folder does not count)
    kCannotOpen,          // cannot be opened for reading
    kNoMemory,            // no buffer for `size` bytes
    kCannotRead,          // read or close failed, or the size is unknown
    kShortRead,           // fewer bytes than the size
    kCannotCreate,        // the replacement cannot be created
    kWriteRefused,        // the system would refuse the write, asked before anything is created
    kCannotWrite,         // write, flush or replace failed
    kShortWrite,          // fewer bytes written than given
    kHeldOpen,            // another program holds the file open, and the system refuses a replace
    kGameNotWritten,      // follows a write failure of the game executable
    kTooSmall,            // game executable under 1,000,000 bytes; `size` holds its size
    kNoCheckSites,        // the check sites were not found
    kSettingsMissing,     // a settings file that does not exist; `path` as given
    kBackupNotMade,       // the one-time backup could not be made
    kLayoutUnknown,       // a naval, infra or trade field for an image whose layout nothing tells
    kChangedMeanwhile,    // the game executable no longer holds the bytes read at start-up
    kBackupNoCopy,        // `path` is no copy of the game `related`, for `reason`
    kRestoreNoCopy,       // the same, met by a restore
    kSitesOverlap,        // the write would change a byte by which another check site is found
    kGameBusy,            // another program changed the game for the whole wait; nothing changed
    kCannotLock,          // the game's folder `path` cannot be opened or locked; nothing changed
    kChangedUnconfirmed,  // `path` is replaced, but the system did not confirm it on the disk
    kBackupUnconfirmed,   // the backup `path` is made, but not confirmed on the disk; nothing else
    kCannotRename,        // `path` cannot be renamed to `related`
    kCannotSyncFolder,    // the folder `path` cannot be synced
    kNoFreeName,          // no name is free from `path` to `related`

    // An output that would reach the game executable or its backup
    // (`related`): as that very file, or under a name taken for it.
    kOutputIsGame,
    kOutputIsBackup,
    kOutputTakenForGame,
    kOutputTakenForBackup,

    // How the window was started leaves it no game to work on.
    kNoGameGiven,     // -g without its folder
    kNoGameChosen,    // a silent run of an installed window before any game was chosen
    kNotTheGameFile,  // `path` is a file other than a game folder's EU2.exe
  };

  // What was being done, where a front end words that failure apart.
  enum class Task { kAny, kRestore, kSave };

  Status() = default;
  Status(Kind kind, QString path = {}, QString reason = {}, qint64 size = 0, QString related = {})
      : kind(kind),
        path(std::move(path)),
        reason(std::move(reason)),
        size(size),
        related(std::move(related)) {}

  static Status Done() { return {}; }
  static Status AlreadyDone() { return Status(Kind::kAlreadyDone); }
  // A system call's failure, for the file layer to name (As).
  static Status Failed(QString reason, Cause cause = Cause::kUnknown) {
    return Status(Kind::kFailed, {}, std::move(reason)).Because(cause);
  }
  static Status Exists(QString reason) { return Status(Kind::kExists, {}, std::move(reason)); }
  static Status Held(QString reason) {
    return Status(Kind::kHeldOpen, {}, std::move(reason)).Because(Cause::kHeldByProgram);
  }

  // Done, or nothing needed doing.
  bool Ok() const { return kind == Kind::kDone || kind == Kind::kAlreadyDone; }
  bool IsDone() const { return kind == Kind::kDone; }
  bool IsExists() const { return kind == Kind::kExists; }
  bool IsHeld() const { return kind == Kind::kHeldOpen; }

  // The same reason and cause, as a failure of `failed` at `file`.
  Status As(Kind failed, const QString& file) const {
    Status named = *this;
    named.kind = failed;
    named.path = file;
    return named;
  }
  Status Because(Cause why) && {
    cause = why;
    return std::move(*this);
  }
  Status During(Task doing) && {
    task = doing;
    return std::move(*this);
  }
  // This failure, after which putting back what was done before it failed too.
  Status ThenUndoFailed(Status failed) && {
    undo = std::make_shared<const Status>(std::move(failed));
    return std::move(*this);
  }

  Kind kind = Kind::kDone;
  QString path;                   // the file concerned, as opened; empty where the caller adds it
  QString reason;                 // the system's reason, where it gave one
  qint64 size = 0;                // kNoMemory, kTooSmall
  QString related;                // the other file concerned
  Cause cause = Cause::kUnknown;  // what the system's error code says of `reason`
  Task task = Task::kAny;
  std::shared_ptr<const Status> undo;  // see ThenUndoFailed
};

// A value, and what came of making it: a value with a status that is not
// Ok() is what was made before a failure (a change made, but not confirmed).
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Status status) : status_(std::move(status)) {}
  Result(T value, Status status) : value_(std::move(value)), status_(std::move(status)) {}

  bool Ok() const { return status_.Ok() && value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  bool HasValue() const { return value_.has_value(); }
  const Status& status() const { return status_; }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace orvandel
