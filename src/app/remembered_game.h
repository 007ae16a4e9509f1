#pragma once

#include <QSettings>
#include <QString>
#include <optional>

namespace orvandel {

// The game folder an installed window opened last, kept in the user's
// settings so that the next start opens it again. Empty when none is kept.
QString RememberedGameFolder(const QSettings& settings);

// Keeps `folder` for the next start, written through at once. When the
// settings file cannot take it, gives the file and the system's reason, as
// "cannot write FILE: REASON".
std::optional<QString> RememberGameFolder(QSettings& settings, const QString& folder);

void ForgetGameFolder(QSettings& settings);

}  // namespace orvandel
