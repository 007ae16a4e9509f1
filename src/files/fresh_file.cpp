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

qint64 WriteAll(QIODevice& file, QByteArrayView bytes,
                const std::function<void(qint64 offset, QByteArrayView part)>& written) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 now = file.write(bytes.data() + done, bytes.size() - done);
    if (now < 0) return done > 0 ? done : -1;
    if (now == 0) break;
    if (written) written(done, bytes.sliced(done, now));
    done += now;
  }
  return done;
}

FreshFile::FreshFile(platform::FolderRef folder, const QString& target, const FileTrial& trial)
    : folder_(std::move(folder)), target_(target), trial_(trial) {}

FreshFile::~FreshFile() { Remove(); }

bool FreshFile::Create() {
  for (int i = 0; i < kNameTries; ++i) {
    const QString name = HiddenNameBeside(target_);
    const platform::Status created = platform::CreateNewIn(folder_, name, file_);
    if (created.IsDone()) {
      name_ = name;
      path_ = folder_.PathOf(name);
      if (trial_.observer) trial_.observer->FileCreated(path_);
      return true;
    }
    error_ = created.reason;
    // Only a name taken already is worth another try.
    if (!created.IsExists()) return false;
  }
  return false;
}

qint64 FreshFile::WriteAll(QByteArrayView bytes) {
  const qint64 done = orvandel::WriteAll(file_, bytes, [&](qint64 offset, QByteArrayView part) {
    if (trial_.observer) trial_.observer->BytesWritten(path_, written_ + offset, part);
  });
  if (done > 0) written_ += done;
  return done;
}

platform::Status SyncFolderOnTrial(const platform::FolderRef& folder, const FileTrial& trial) {
  const platform::Status synced = trial.fault == FileFault::kSyncFolder
                                      ? platform::Status::Failed("cannot sync it")
                                      : platform::SyncFolder(folder);
  if (synced.IsDone() && trial.observer) trial.observer->FolderSynced(folder.path);
  return synced;
}

platform::Status FreshFile::SyncAndClose() {
  const platform::Status synced = trial_.fault == FileFault::kSyncData
                                      ? platform::Status::Failed("cannot sync it")
                                      : platform::SyncToDisk(file_);
  if (!synced.IsDone()) return synced;
  if (trial_.observer) trial_.observer->FileSynced(path_);
  file_.close();
  if (file_.error() != QFileDevice::NoError) return platform::Status::Failed(file_.errorString());
  return platform::Status::Done();
}

void FreshFile::Remove() {
  if (name_.isEmpty()) return;
  file_.close();
  // Through the platform layer, which waits out a virus scan of the new file.
  if (platform::RemoveIn(folder_, name_).IsDone() && trial_.observer) {
    trial_.observer->FileRemoved(path_);
  }
  name_.clear();
  path_.clear();
}

}  // namespace orvandel
