#pragma once

#include <QString>

#include "core/reporter.h"
#include "core/status.h"

// The window's words, in one place: its fixed texts where it has them, and
// where it has none (restore, back-up, save), what failed with the system's
// reason.
namespace orvandel {

// The window's text for a failure: its fixed wording, paths lower-cased; for
// one met by a restore or a save, that one's words.
QString WindowText(const Status& failure);

// What lies behind a failure's box, for its details: the file's true path
// with its letter case, the system's reason, and what helps where that is known.
QString WindowDetails(const Status& failure);

// Every failure of "Back up this game…" in its words, with the names the
// game's executable and backup have.
class BackUpWords : public ForwardingReporter {
 public:
  BackUpWords(QString exeName, QString backupName, Reporter& next)
      : ForwardingReporter(next),
        exeName_(std::move(exeName)),
        backupName_(std::move(backupName)) {}
  void Fail(const Status& failure) override;
  // What it tells when it has done its work (Done) or found nothing to do
  // (AlreadyDone).
  QString DoneText(const Status& done) const;

 private:
  const QString exeName_;
  const QString backupName_;
};

// The game folder `folder` cannot be kept for the next start, for `failure`.
QString NotRememberedText(const QString& folder, const Status& failure);

}  // namespace orvandel
