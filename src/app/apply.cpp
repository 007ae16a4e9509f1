#include "app/apply.h"

#include <QByteArrayView>

#include "app/silent_run.h"
#include "files/whole_file.h"
#include "image/encoder.h"

namespace orvandel {

bool ApplySettings(EditState& state, const QString& firstArgument, Reporter& reporter,
                   FileFault fault) {
  EncodeSettings(state);
  const QString target = JoinIgnoringCase(state.ExeDir, kGameExeWriteName);
  if (!WriteImageFile(target, QByteArrayView(state.Image.constData(), state.ImageSize), reporter,
                      fault)) {
    reporter.Error("EU2.exe write error!");
    return false;
  }
  if (!IsSilentSwitch(firstArgument)) reporter.Information("EU2.exe modified succesfuly!");
  return true;
}

}  // namespace orvandel
