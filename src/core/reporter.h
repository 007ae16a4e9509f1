#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/status.h"

namespace orvandel {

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
  // A failure, which each front end words its own way.
  virtual void Fail(const Status& failure) = 0;
};

// Reports `status` where it is a failure, and gives it back.
inline Status Reported(Status status, Reporter& reporter) {
  if (!status.Ok()) reporter.Fail(status);
  return status;
}

// Passes every report on to `next`: a base for reporters that treat some
// reports their own way and leave the rest as they are.
class ForwardingReporter : public Reporter {
 public:
  explicit ForwardingReporter(Reporter& next) : next_(next) {}
  void Error(const QString& text) override { next_.Error(text); }
  void Information(const QString& text) override { next_.Information(text); }
  void ErrorWithDetails(const QString& text, const QString& details) override {
    next_.ErrorWithDetails(text, details);
  }
  void Fail(const Status& failure) override { next_.Fail(failure); }

 protected:
  Reporter& next_;
};

// Tells every failure as met while doing `task`, for a front end that words
// such failures apart.
class TaskReporter : public ForwardingReporter {
 public:
  TaskReporter(Status::Task task, Reporter& next) : ForwardingReporter(next), task_(task) {}
  void Fail(const Status& failure) override { next_.Fail(Status(failure).During(task_)); }

 private:
  const Status::Task task_;
};

// Keeps the first failure reported to it and shows nothing: for a routine
// that reports, where the caller words its failure in its own way.
class FailureCatcher : public Reporter {
 public:
  void Error(const QString&) override {}
  void Information(const QString&) override {}
  void Fail(const Status& failure) override {
    if (!caught) caught = failure;
  }
  std::optional<Status> caught;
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
  void Fail(const Status& failure) override { held_.push_back({Call::kFail, {}, {}, failure}); }
  // Tells `reporter` everything held, in order, and holds nothing more.
  void TellTo(Reporter& reporter);

 private:
  enum class Call { kError, kInformation, kFail };
  struct Held {
    Call call;
    QString text;
    QString details;
    std::optional<Status> failure;
  };
  std::vector<Held> held_;
};

}  // namespace orvandel
