#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"

namespace orvandel {

// What the window saves as a settings file: its 26 settings as an apply would
// write them now, in the format orvandel-cli exports, under a title line that
// names the window program.
QByteArray SavedSettingsText(const EditState& state);

// Why settings are not saved as `path`: a write there would reach the game
// executable or its backup. Nothing where they may be.
std::optional<QString> SaveRefusal(const GameFiles& files, const QString& path);

// Saves the window's settings to `path`, replacing any file there in one step.
// Refuses, writing nothing, a path that would reach the game executable or its
// backup. Returns true when the file was written; otherwise one error message,
// with the path and the system's reason, has been shown and any old file is
// as it was.
bool SaveSettingsFile(const EditState& state, const GameFiles& files, const QString& path,
                      Reporter& reporter);

}  // namespace orvandel
