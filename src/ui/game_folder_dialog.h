#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "core/reporter.h"

namespace orvandel {

// Asks for the game's folder, starting in `startIn`, until the folder chosen
// holds EU2.exe: for one without it the start-up's own message is shown and
// the dialog opens again there. Nothing when the user cancels.
std::optional<QString> AskForGameFolder(QWidget* parent, QString startIn, Reporter& reporter);

}  // namespace orvandel
