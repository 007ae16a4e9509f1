#pragma once

#include <QString>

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

// A save refused because `path` would reach the game executable or its backup.
QString SaveRefusalText(const QString& path, const QString& gameFile, bool isGameExecutable);

// A save that failed; `failure.path` is the settings file's full path.
QString SaveFailureText(const Failure& failure);

}  // namespace orvandel
