#include "app/apply.h"

#include <QByteArrayView>

#include "app/game_lock.h"
#include "app/write_image_file.h"
#include "files/paths.h"
#include "image/encoder.h"

namespace orvandel {

AppliedSettings ApplySettings(EditState& state, const GameFiles& files, Reporter& reporter,
                              const LockWait& wait) {
  if (WritesUnknownLayout(state)) {
    reporter.Fail({Failure::Kind::kLayoutUnknown, FullPath(files.exe), {}});
    return {Outcome::kCannotUseInput};
  }
  // Only the bytes at the sites change, so the file can still be compared
  // with the image read at start-up.
  EncodeSettings(state);
  const ImageWrite write{QByteArrayView(state.Image.constData(), state.ImageSize), state,
                         /*makeBackup=*/false, /*readAtStartUp=*/&state};
  Outcome outcome = Outcome::kCannotWrite;
  const Outcome locked =
      ChangeGameLocked(files, wait, reporter, [&](const FolderLock& lock, Reporter& held) {
        outcome = WriteImageFile(files, lock, write, held);
      });
  if (locked != Outcome::kDone) outcome = locked;
  switch (outcome) {
    case Outcome::kDone:
    case Outcome::kAlreadyDone:
    case Outcome::kCannotUseInput:
    case Outcome::kChangedUnconfirmed:  // told as it is: the game is changed
      return {outcome};
    case Outcome::kCannotWrite:
    case Outcome::kReplaceFailed:
    case Outcome::kBusy:
      break;
  }
  reporter.Fail({Failure::Kind::kGameNotWritten, FullPath(files.exe), {}});
  return {outcome == Outcome::kBusy ? outcome : Outcome::kCannotWrite};
}

}  // namespace orvandel
