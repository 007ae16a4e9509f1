#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

namespace orvandel {

// The font families the system has, named without their foundry.
QStringList InstalledFamilies();

// The form's 8-point font: `family` where the system has it, else the next
// sans of the form's list that it has.
QFont FormFont(const QString& family, const QStringList& installed);

// The font in which `text` wraps into `box`: `base` where it fits, else a
// narrow face of the system that fits, else `base` made smaller until it does.
QFont WrappedLabelFont(const QFont& base, const QString& text, QSize box,
                       const QStringList& installed);

}  // namespace orvandel
