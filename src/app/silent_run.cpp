#include "app/silent_run.h"

#include "app/apply.h"
#include "settings/settings_reader.h"

namespace orvandel {

bool IsSilentSwitch(const QString& firstArgument) { return firstArgument == kSilentSwitch; }

void RunSilentApply(EditState& state, const GameFiles& files, Reporter& reporter) {
  LoadSettings(state, kDefaultSettingsName, reporter);
  // The run ends either way; every failure has been told.
  (void)ApplySettings(state, files, reporter);
}

}  // namespace orvandel
