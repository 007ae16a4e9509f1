#pragma once

#include <QByteArray>
#include <QString>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"

namespace orvandel {

// What the window saves as a settings file: its 26 settings as an apply would
// write them now, in the format orvandel-cli exports, under a title line that
// names the window program.
QByteArray SavedSettingsText(const EditState& state);

// Saves the window's settings to `path`, replacing any file there in one step.
// Refuses, writing nothing, a path that would reach the game executable or its
// backup (GameFileRefusal). Done when the file was written; otherwise its one
// failure, reported as met by a save (Task::kSave): any old file is as it
// was, but for kChangedUnconfirmed, a save made but not confirmed on the disk.
Status SaveSettingsFile(const EditState& state, const GameFiles& files, const QString& path,
                        Reporter& reporter);

}  // namespace orvandel
