#pragma once

#include <QString>
#include <optional>

#include "core/reporter.h"

// The window's words, in one place: its fixed texts where it has them, and
// where it has none (restore, save), what failed with the system's reason.
// The command line words failures its own way.
namespace orvandel {

// A path in double quotes, as given, with the system's separators.
QString Quoted(const QString& path);

// The window's text for a failure: its fixed wording, paths lower-cased.
QString WindowText(const Failure& failure);

// What lies behind a failure's box, for its details: the file's true path
// with its letter case, the system's reason, and what helps where that is known.
QString WindowDetails(const Failure& failure);

// What stopped a change of the game's files, in a clause: what failed, with
// the system's reason where it gave one.
QString FailureCause(const Failure& failure);

// A restore that failed: the game is as it was.
QString RestoreFailureText(const Failure& failure);

// "Back up this game…": the backup `backupName` of `exeName`, and the name
// `keptAs` the old one is kept under, where it was kept.
QString BackedUpText(const QString& backupName, const std::optional<QString>& keptAs);
QString AlreadyBackedUpText(const QString& backupName);
QString BackedUpUnconfirmedText(const QString& backupName, const std::optional<QString>& keptAs,
                                const QString& reason);
QString NotBackedUpText(const QString& exeName, const QString& backupName, const QString& cause);
// The old backup stays under `keptAs`, for it cannot get its name back: `stuck`.
QString NotBackedUpKeptAsideText(const QString& exeName, const QString& backupName,
                                 const QString& cause, const QString& keptAs, const QString& stuck);
// What stopped keeping the old backup aside.
QString KeepAsideRenameCause(const QString& from, const QString& to, const QString& reason);
QString KeepAsideSyncCause(const QString& folder, const QString& reason);
QString NoFreeNameCause(const QString& first, const QString& last);

// A save refused because `path` would reach the game executable or its backup.
QString SaveRefusalText(const QString& path, const QString& gameFile, bool isGameExecutable);

// A save made, but not confirmed on the disk by the system, for `reason`.
QString SavedUnconfirmedText(const QString& path, const QString& reason);

// A save that failed; `failure.path` is the settings file's full path.
QString SaveFailureText(const Failure& failure);

}  // namespace orvandel
