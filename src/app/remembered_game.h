#pragma once

#include <QSettings>
#include <QString>

namespace orvandel {

// The game folder an installed window opened last, kept in the user's
// settings so that the next start opens it again. Empty when none is kept.
QString RememberedGameFolder(const QSettings& settings);
void RememberGameFolder(QSettings& settings, const QString& folder);
void ForgetGameFolder(QSettings& settings);

}  // namespace orvandel
