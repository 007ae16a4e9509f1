#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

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

// A failure that both programs report, each in its own words: the window with
// its fixed texts, the command line with true paths and the system's reason.
struct Failure {
  enum class Kind {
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
  };

  Failure(Kind kind, QString path = {}, QString reason = {}, qint64 size = 0, QString related = {})
      : kind(kind),
        path(std::move(path)),
        reason(std::move(reason)),
        size(size),
        related(std::move(related)) {}

  Kind kind;
  QString path;                   // the file concerned, as opened; empty where the caller adds it
  QString reason;                 // the system's reason, where it gave one
  qint64 size = 0;                // kNoMemory, kTooSmall
  QString related;                // the game executable a backup belongs to
  Cause cause = Cause::kUnknown;  // what the system's error code says of `reason`

  // The same, with the system's cause.
  Failure&& Because(Cause why) && {
    cause = why;
    return std::move(*this);
  }
};

// How core routines tell the user about failures and outcomes. The window shows
// each call as a modal box and returns when the user has closed it.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void Error(const QString& text) = 0;
  virtual void Information(const QString& text) = 0;
  // An error with what lies behind it: the true path, the system's reason and
  // what helps, for a front end that can show them beside the text itself.
  virtual void ErrorWithDetails(const QString& text, const QString& details) {
    (void)details;
    Error(text);
  }
  // The window's wording by default; other front ends word failures their own way.
  virtual void Fail(const Failure& failure);
};

// Passes every report on to `next`: a base for reporters that word some
// failures their own way and leave the rest as they are.
class ForwardingReporter : public Reporter {
 public:
  explicit ForwardingReporter(Reporter& next) : next_(next) {}
  void Error(const QString& text) override { next_.Error(text); }
  void Information(const QString& text) override { next_.Information(text); }
  void ErrorWithDetails(const QString& text, const QString& details) override {
    next_.ErrorWithDetails(text, details);
  }
  void Fail(const Failure& failure) override { next_.Fail(failure); }

 protected:
  Reporter& next_;
};

// Keeps the first failure reported to it and shows nothing: for reads whose
// failure the caller words in its own way.
class FailureCatcher : public Reporter {
 public:
  void Error(const QString&) override {}
  void Information(const QString&) override {}
  void Fail(const Failure& failure) override {
    if (!caught) caught = failure;
  }
  std::optional<Failure> caught;
};

// Keeps what is reported while the game's folder is locked, to be told once
// the lock is let go: a message box waits for a person and a full pipe for
// its reader, and no other program may wait for either.
class HeldReports : public Reporter {
 public:
  void Error(const QString& text) override { held_.push_back({Call::kError, text, {}, {}}); }
  void Information(const QString& text) override {
    held_.push_back({Call::kInformation, text, {}, {}});
  }
  void ErrorWithDetails(const QString& text, const QString& details) override {
    held_.push_back({Call::kError, text, details, {}});
  }
  void Fail(const Failure& failure) override { held_.push_back({Call::kFail, {}, {}, failure}); }
  // Tells `reporter` everything held, in order, and holds nothing more.
  void TellTo(Reporter& reporter);

 private:
  enum class Call { kError, kInformation, kFail };
  struct Held {
    Call call;
    QString text;
    QString details;
    std::optional<Failure> failure;
  };
  std::vector<Held> held_;
};

}  // namespace orvandel
