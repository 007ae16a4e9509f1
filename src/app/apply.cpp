#include "app/apply.h"

#include <QByteArrayView>

#include "core/game_names.h"
#include "files/folder_lock.h"
#include "files/whole_file.h"
#include "image/encoder.h"
#include "image/site_bytes.h"

namespace orvandel {
namespace {

// Anything done to the file since start-up (another program's apply, a game
// update) would be undone by writing the whole image read then.
bool StillAsRead(const EditState& state, const QByteArray& onDisk) {
  return DifferencesOutsideSites(state, onDisk) == 0 &&
         SiteBytes(state, onDisk) == state.SiteBytesAsRead;
}

}  // namespace

bool ApplySettings(EditState& state, Reporter& reporter, FileFault fault) {
  const QString target = JoinIgnoringCase(state.ExeDir, kGameExe);
  if (WritesUnknownLayout(state)) {
    reporter.Fail({Failure::Kind::kLayoutUnknown, FullPath(target), {}});
    return false;
  }
  const FolderLock lock(state.ExeDir);
  FailureCatcher reread;
  const std::optional<QByteArray> onDisk = ReadWholeFile(target, reread);
  if (onDisk ? !StillAsRead(state, *onDisk) : reread.caught->kind == Failure::Kind::kMissing) {
    reporter.Fail({Failure::Kind::kChangedMeanwhile, FullPath(target), {}});
    return false;
  }
  if (!onDisk) {
    reporter.Fail(*reread.caught);
    reporter.Fail({Failure::Kind::kGameNotWritten, FullPath(target), {}});
    return false;
  }
  EncodeSettings(state);
  if (!WriteImageFile(target, QByteArrayView(state.Image.constData(), state.ImageSize), reporter,
                      fault)) {
    reporter.Fail({Failure::Kind::kGameNotWritten, FullPath(target), {}});
    return false;
  }
  return true;
}

}  // namespace orvandel
