#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>

#include "core/reporter.h"

namespace orvandel::cli {

// Errors go to standard error after the program's name, one line each.
void PrintError(const QString& text);

// Writes bytes to standard output as they are.
void Print(const QByteArray& bytes);
void PrintLine(const QString& text);

// Flushes standard output. When anything written to it was lost (a full
// disk, a closed descriptor), says so and returns false.
bool FinishStandardOutput();

// The command line's words for a failure: the path as the user can use it and
// the system's reason.
QString ConsoleText(const Status& failure);

// Errors and failures to standard error, notices to standard output; nothing
// waits for anyone. Errors are kept too, for --json, which also keeps notices
// off standard output, where only the JSON goes.
class ConsoleReporter : public Reporter {
 public:
  explicit ConsoleReporter(bool noticesOff = false) : noticesOff_(noticesOff) {}
  void Error(const QString& text) override { TellError(text); }
  void Information(const QString& text) override {
    if (!noticesOff_) PrintLine(text);
  }
  void Fail(const Status& failure) override;

  const QStringList& Errors() const { return errors_; }

 protected:
  void TellError(const QString& text) {
    errors_ << text;
    PrintError(text);
  }

 private:
  bool noticesOff_;
  QStringList errors_;
};

// For restore: a backup that does not exist is nothing to restore, which the
// plain "cannot read" would hide.
class RestoreReporter : public ConsoleReporter {
 public:
  explicit RestoreReporter(QString backup, bool noticesOff = false)
      : ConsoleReporter(noticesOff), backup_(std::move(backup)) {}
  void Fail(const Status& failure) override;

 private:
  QString backup_;
};

}  // namespace orvandel::cli
