#include "core/reporter.h"

#include <QDir>

#include "core/ascii.h"
#include "core/game_names.h"

namespace orvandel {
namespace {

// Messages show paths with only A..Z lower-cased, with backslashes on Windows.
QString Shown(const QString& given) {
  return "\"" + LowerAscii(QDir::toNativeSeparators(given)) + "\"";
}

}  // namespace

void Reporter::Fail(const Failure& failure) { Error(WindowText(failure)); }

void HeldReports::TellTo(Reporter& reporter) {
  std::vector<Held> held;
  held.swap(held_);
  for (const Held& h : held) {
    switch (h.call) {
      case Call::kError:
        reporter.Error(h.text);
        break;
      case Call::kInformation:
        reporter.Information(h.text);
        break;
      case Call::kFail:
        reporter.Fail(*h.failure);
        break;
    }
  }
}

QString WindowText(const Failure& failure) {
  using Kind = Failure::Kind;
  const QString& path = failure.path;
  switch (failure.kind) {
    case Kind::kMissing:
      return "File: " + Shown(path) + "does not exist!";
    case Kind::kCannotOpen:
      return "Cannot open file: " + Shown(path) + " !";
    case Kind::kNoMemory:
      return "Cannot alocate " + QString::number(failure.size) + " bytes !";
    case Kind::kCannotRead:
      return "Cannot read file: " + Shown(path) + " !";
    case Kind::kShortRead:
      return "Cannot read whole content of file: " + Shown(path) + " !";
    case Kind::kCannotCreate:
    case Kind::kWriteRefused:
      return "Cannot create file " + Shown(path) + " on disk !";
    case Kind::kCannotWrite:
      return "Cannot write file: " + Shown(path) + " !";
    case Kind::kShortWrite:
      return "Cannot write whole content of file: " + Shown(path) + " !";
    case Kind::kHeldOpen:
      return "Cannot write file: " + Shown(path) +
             " ! Another program has it open: close the game first.";
    case Kind::kGameNotWritten:
      return QString(kGameExe) + " write error!";
    case Kind::kTooSmall:
      return QString(kGameExe) + " does not match!";
    case Kind::kNoCheckSites:
      return QString(kGameExe) + " does not match (only version 1.05 or later is supported)";
    case Kind::kSettingsMissing:
      return "File " + path + " not found";
    case Kind::kBackupNotMade:
      return "Cannot create backup file: " + Shown(path) + " !";
    case Kind::kLayoutUnknown:
      return QString(kGameExe) +
             " does not show which field-offset layout it uses: every check site tests "
             "land. Only land can be written safely, so nothing was written.";
    case Kind::kBackupNoCopy:
    case Kind::kRestoreNoCopy:
      return "File " + Shown(path) + " is no copy of " + Shown(failure.related) + ": " +
             failure.reason;
    case Kind::kChangedMeanwhile:
      return QString(kGameExe) +
             " was changed by another program after this one read it, so nothing was "
             "written. Start the program again to see the new settings.";
    case Kind::kSitesOverlap:
      return QString(kGameExe) +
             " has check sites that overlap: these settings would change a byte by which "
             "another check site is found, and then no check site could be found again. "
             "Nothing was written.";
    case Kind::kGameBusy:
      return QString(kGameExe) +
             " is being changed by another program, which did not finish while this one "
             "waited, so nothing was written. Try again when it is done.";
  }
  return {};
}

}  // namespace orvandel
