#include "app/apply.h"

#include <QByteArrayView>

#include "app/game_lock.h"
#include "app/write_image_file.h"
#include "files/paths.h"
#include "image/encoder.h"

namespace orvandel {
namespace {

// Refusals told for what they are, and a change made: no write error follows.
bool WriteErrorFollows(const Status& written) {
  switch (written.kind) {
    case Status::Kind::kLayoutUnknown:
    case Status::Kind::kChangedMeanwhile:
    case Status::Kind::kSitesOverlap:
    case Status::Kind::kChangedUnconfirmed:
      return false;
    default:
      return !written.Ok();
  }
}

}  // namespace

Status ApplySettings(EditState& state, const GameFiles& files, Reporter& reporter,
                     const LockWait& wait) {
  if (WritesUnknownLayout(state)) {
    return Reported(Status(Status::Kind::kLayoutUnknown, FullPath(files.exe)), reporter);
  }
  // Only the bytes at the sites change, so the file can still be compared
  // with the image read at start-up.
  EncodeSettings(state);
  const ImageWrite write{QByteArrayView(state.Image.constData(), state.ImageSize), state,
                         /*makeBackup=*/false, /*readAtStartUp=*/&state};
  const Status written =
      ChangeGameLocked(files, wait, reporter, [&](const FolderLock& lock, Reporter& held) {
        return WriteImageFile(files, lock, write, held);
      });
  if (WriteErrorFollows(written)) {
    reporter.Fail(Status(Status::Kind::kGameNotWritten, FullPath(files.exe)));
  }
  return written;
}

}  // namespace orvandel
