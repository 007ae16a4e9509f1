#include "app/apply.h"

#include <QByteArrayView>

#include "app/game_files.h"
#include "app/write_image_file.h"
#include "files/whole_file.h"
#include "image/encoder.h"

namespace orvandel {

bool ApplySettings(EditState& state, const GameFiles& files, Reporter& reporter, FileFault fault) {
  if (WritesUnknownLayout(state)) {
    reporter.Fail({Failure::Kind::kLayoutUnknown, FullPath(files.exe), {}});
    return false;
  }
  const FolderLock lock(files.folder);
  // Only the bytes at the sites change, so the file can still be compared
  // with the image read at start-up.
  EncodeSettings(state);
  const ImageWrite write{QByteArrayView(state.Image.constData(), state.ImageSize), state,
                         /*makeBackup=*/false, /*readAtStartUp=*/&state};
  switch (WriteImageFile(files, lock, write, reporter, fault)) {
    case ImageWriteResult::kWritten:
      return true;
    case ImageWriteResult::kRefused:
      return false;
    case ImageWriteResult::kNotWritable:
    case ImageWriteResult::kReplaceFailed:
      break;
  }
  reporter.Fail({Failure::Kind::kGameNotWritten, FullPath(files.exe), {}});
  return false;
}

}  // namespace orvandel
