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

qint64 WriteAll(QIODevice& file, QByteArrayView bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 now = file.write(bytes.data() + done, bytes.size() - done);
    if (now < 0) return done > 0 ? done : -1;
    if (now == 0) break;
    done += now;
  }
  return done;
}

FreshFile::FreshFile(platform::FolderRef folder, const QString& target)
    : folder_(std::move(folder)), target_(target) {}

FreshFile::~FreshFile() { Remove(); }

bool FreshFile::Create() {
  for (int i = 0; i < kNameTries; ++i) {
    const QString name = HiddenNameBeside(target_);
    const platform::Status created = platform::CreateNewIn(folder_, name, file_);
    if (created.IsDone()) {
      name_ = name;
      return true;
    }
    error_ = created;
    // Only a name taken already is worth another try.
    if (!created.IsExists()) return false;
  }
  return false;
}

qint64 FreshFile::WriteAll(QByteArrayView bytes) { return orvandel::WriteAll(file_, bytes); }

platform::Status FreshFile::SyncAndClose() {
  const platform::Status synced = platform::SyncToDisk(file_);
  if (!synced.IsDone()) return synced;
  file_.close();
  if (file_.error() != QFileDevice::NoError) return platform::Status::Failed(file_.errorString());
  return platform::Status::Done();
}

void FreshFile::Remove() {
  if (name_.isEmpty()) return;
  file_.close();
  // Through the platform layer, which waits out a virus scan of the new file.
  platform::RemoveIn(folder_, name_);
  name_.clear();
}

}  // namespace orvandel
