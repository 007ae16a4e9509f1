#pragma once

#include <QString>

#include "app/game_files.h"
#include "core/edit_state.h"
#include "core/reporter.h"

namespace orvandel {

inline constexpr char kSilentSwitch[] = "-s";
inline constexpr char kDefaultSettingsName[] = "default.ksr";

// Only the exact two characters "-s" select the silent run.
bool IsSilentSwitch(const QString& firstArgument);

// The unattended run after the start-up's fill: loads "default.ksr" from the
// current directory (whether or not that works) and applies, telling nothing
// on success. The caller ends the program afterwards in every case.
void RunSilentApply(EditState& state, const GameFiles& files, Reporter& reporter);

}  // namespace orvandel
