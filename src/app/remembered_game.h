#pragma once

#include <QSettings>
#include <QString>

#include "core/status.h"

namespace orvandel {

// The game folder an installed window opened last, kept in the user's
// settings so that the next start opens it again. Empty when none is kept.
QString RememberedGameFolder(const QSettings& settings);

// Keeps `folder` for the next start, written through at once. Where the
// settings file cannot take it, kCannotWrite for that file, with the
// system's reason where it can be found out.
Status RememberGameFolder(QSettings& settings, const QString& folder);

void ForgetGameFolder(QSettings& settings);

}  // namespace orvandel
