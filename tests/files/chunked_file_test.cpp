// A file read chunk by chunk through one reused buffer, for files that are
// only compared.
#include "files/chunked_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "files/paths.h"
#include "files/whole_read.h"
#include "image_builder.h"
#include "recorder.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using testing::Recorder;
using testing::WriteFile;

// The bytes of the next chunk, or nothing where the read failed.
std::optional<QByteArrayView> NextChunk(ChunkedFile& file, qint64 count) {
  const Result<QByteArrayView> next = file.Next(count);
  if (!next) return std::nullopt;
  return *next;
}

class ChunkedFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.path() + "/" + name; }
  // Opens `name`; a failure fails the test, in the window's words.
  std::unique_ptr<ChunkedFile> Open(const QString& name) {
    Result<std::unique_ptr<ChunkedFile>> opened = ChunkedFile::Open(name);
    EXPECT_TRUE(opened) << WindowText(opened.status()).toStdString();
    return opened ? std::move(*opened) : nullptr;
  }

  QTemporaryDir dir;
};

// Every byte arrives once, in order, whatever the size of the chunks asked.
TEST_F(ChunkedFileTest, ChunksHandBackTheWholeFileInOrder) {
  QByteArray content;
  for (int i = 0; i < 1000; ++i) content += static_cast<char>(i * 7);
  ASSERT_TRUE(WriteFile(Path("a.bin"), content));
  for (const qint64 chunk : {1, 7, 999, 1000, 4096}) {
    SCOPED_TRACE(chunk);
    const std::unique_ptr<ChunkedFile> file = Open(Path("a.bin"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 1000);
    QByteArray read;
    for (;;) {
      const Result<QByteArrayView> next = file->Next(chunk);
      ASSERT_TRUE(next) << WindowText(next.status()).toStdString();
      if (next->isEmpty()) break;
      EXPECT_EQ(next->size(), std::min<qint64>(chunk, 1000 - read.size()));
      read += *next;
    }
    EXPECT_EQ(read, content);
  }
}

// The same failure, the same message as a whole read of that file gives.
TEST_F(ChunkedFileTest, FailuresShowTheMessagesOfAWholeRead) {
  ASSERT_TRUE(WriteFile(Path("Game.exe"), "content"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("Folder.exe"));
  using testing::SystemFault;
  using Call = SystemFault::Call;
  const struct {
    QString name;
    std::optional<SystemFault> fault;
  } cases[] = {
      {"Missing.exe", {}},
      {"Folder.exe", {}},
      {"Game.exe", SystemFault{Call::kOpenToRead, "Game.exe", EACCES}},
      {"Game.exe", SystemFault{Call::kSize, "Game.exe", EIO, false, 0, /*everyTime=*/true}},
      {"Game.exe", SystemFault{Call::kRead, "Game.exe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString() + " " +
                 std::to_string(c.fault ? static_cast<int>(c.fault->call) : -1));
    // A failure the system is made to give, where it can be: once for each read.
    if (c.fault && !testing::SystemRecording::Available()) continue;
    testing::SystemRecording system(dir.path());
    if (c.fault) {
      system.Refuse(*c.fault);
      system.Refuse(*c.fault);
    }
    Recorder whole;
    EXPECT_FALSE(Reported(ReadWholeFile(Path(c.name)).status(), whole).Ok());
    ASSERT_EQ(whole.messages.size(), 1);
    // Where the file opens, its first chunk is to fail as the whole read did.
    Recorder chunked;
    const Result<std::unique_ptr<ChunkedFile>> file = ChunkedFile::Open(Path(c.name));
    if (file) {
      EXPECT_FALSE(Reported((*file)->Next(4).status(), chunked).Ok());
    } else {
      chunked.Fail(file.status());
    }
    EXPECT_EQ(chunked.messages, whole.messages);
  }
}

// Another program may cut or extend the file between two chunks: a file cut
// short is a failed read, one that grew reads on past its size at opening.
TEST_F(ChunkedFileTest, AFileThatShrinksFailsAndOneThatGrowsReadsOn) {
  ASSERT_TRUE(WriteFile(Path("f"), "0123456789"));
  {
    const std::unique_ptr<ChunkedFile> file = Open(Path("f"));
    ASSERT_TRUE(file);
    EXPECT_EQ(NextChunk(*file, 4), QByteArrayView("0123"));
    ASSERT_TRUE(QFile::resize(Path("f"), 6));
    const Result<QByteArrayView> shrunk = file->Next(4);
    EXPECT_FALSE(shrunk);
    const Status& failure = shrunk.status();
    EXPECT_EQ(failure.kind, Status::Kind::kShortRead);
    EXPECT_EQ(failure.path, FullPath(Path("f")));
    EXPECT_EQ(failure.reason, "6 of 10 bytes read; the file changed meanwhile");
  }
  ASSERT_TRUE(WriteFile(Path("f"), "0123456789"));
  const std::unique_ptr<ChunkedFile> file = Open(Path("f"));
  ASSERT_TRUE(file);
  EXPECT_EQ(NextChunk(*file, 8), QByteArrayView("01234567"));
  QFile append(Path("f"));
  ASSERT_TRUE(append.open(QIODevice::Append));
  ASSERT_EQ(append.write("ab"), 2);
  append.close();
  EXPECT_EQ(file->Size(), 10);
  EXPECT_EQ(NextChunk(*file, 8), QByteArrayView("89ab"));
  // The end: no bytes, and no failure.
  EXPECT_EQ(NextChunk(*file, 8), QByteArrayView());
}

}  // namespace
}  // namespace orvandel
