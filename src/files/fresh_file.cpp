#include "files/fresh_file.h"

#include <QRandomGenerator>

namespace orvandel {
namespace {

// How many names are tried before the folder counts as full of them.
constexpr int kNameTries = 64;

QString HiddenNameBeside(const QString& target) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += QChar(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
  }
  return "." + target + "." + suffix;
}

}  // namespace

Status WriteAll(QFileDevice& file, QByteArrayView bytes, const QString& path) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 now = file.write(bytes.data() + done, bytes.size() - done);
    if (now < 0) {
      // At once, while the system's error code is still the write's.
      const Cause cause = platform::CauseOfLastError();
      const Status::Kind kind = done > 0 ? Status::Kind::kShortWrite : Status::Kind::kCannotWrite;
      return Status(kind, path, file.errorString()).Because(cause);
    }
    if (now == 0) break;
    done += now;
  }
  if (done == bytes.size()) return Status::Done();
  return Status(Status::Kind::kShortWrite, path,
                QString("%1 of %2 bytes written").arg(done).arg(bytes.size()));
}

FreshFile::FreshFile(platform::FolderRef folder, const QString& target)
    : folder_(std::move(folder)), target_(target) {}

FreshFile::~FreshFile() { Remove(); }

Status FreshFile::Create() {
  Status created;
  for (int i = 0; i < kNameTries; ++i) {
    const QString name = HiddenNameBeside(target_);
    created = platform::CreateNewIn(folder_, name, file_);
    if (created.IsDone()) {
      name_ = name;
      return created;
    }
    // Only a name taken already is worth another try.
    if (!created.IsExists()) return created;
  }
  return created;
}

Status FreshFile::SyncAndClose() {
  if (Status synced = platform::SyncToDisk(file_); !synced.IsDone()) return synced;
  file_.close();
  if (file_.error() != QFileDevice::NoError) return Status::Failed(file_.errorString());
  return Status::Done();
}

void FreshFile::Remove() {
  if (name_.isEmpty()) return;
  file_.close();
  // Through the platform layer, which waits out a virus scan of the new file;
  // one left behind is only a hidden file of its own.
  (void)platform::RemoveIn(folder_, name_);
  name_.clear();
}

}  // namespace orvandel
