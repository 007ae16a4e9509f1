#include "files/fresh_file.h"

#include <QFileInfo>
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
  const QFileInfo info(target);
  return info.absolutePath() + "/." + info.fileName() + "." + suffix;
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

FreshFile::FreshFile(const QString& target, const FileTrial& trial)
    : target_(target), trial_(trial) {}

FreshFile::~FreshFile() { Remove(); }

bool FreshFile::Create() {
  for (int i = 0; i < kNameTries; ++i) {
    const QString name = HiddenNameBeside(target_);
    file_.setFileName(name);
    // Unbuffered: a full disk or a size limit must fail the write itself, not
    // a flush that nothing would check.
    if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
      path_ = name;
      if (trial_.observer) trial_.observer->FileCreated(path_);
      return true;
    }
    // Only a name taken already is worth another try.
    if (!QFileInfo::exists(name)) return false;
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
  if (path_.isEmpty()) return;
  file_.close();
  // Through the platform layer, which waits out a virus scan of the new file.
  if (platform::RemoveFile(path_).IsDone() && trial_.observer) trial_.observer->FileRemoved(path_);
  path_.clear();
}

}  // namespace orvandel
