// A file read chunk by chunk through one reused buffer, for files that are
// only compared.
#include "files/chunked_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/paths.h"
#include "files/whole_read.h"
#include "image_builder.h"
#include "recorder.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using testing::Recorder;
using testing::WriteFile;

class ChunkedFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.path() + "/" + name; }

  QTemporaryDir dir;
  Recorder recorder;
};

// Every byte arrives once, in order, whatever the size of the chunks asked.
TEST_F(ChunkedFileTest, ChunksHandBackTheWholeFileInOrder) {
  QByteArray content;
  for (int i = 0; i < 1000; ++i) content += static_cast<char>(i * 7);
  ASSERT_TRUE(WriteFile(Path("a.bin"), content));
  for (const qint64 chunk : {1, 7, 999, 1000, 4096}) {
    SCOPED_TRACE(chunk);
    const std::unique_ptr<ChunkedFile> file = ChunkedFile::Open(Path("a.bin"), recorder);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 1000);
    QByteArray read;
    for (;;) {
      const std::optional<QByteArrayView> next = file->Next(chunk, recorder);
      ASSERT_TRUE(next);
      if (next->isEmpty()) break;
      EXPECT_EQ(next->size(), std::min<qint64>(chunk, 1000 - read.size()));
      read += *next;
    }
    EXPECT_EQ(read, content);
  }
  EXPECT_TRUE(recorder.messages.isEmpty());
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
    EXPECT_FALSE(ReadWholeFile(Path(c.name), whole));
    ASSERT_EQ(whole.messages.size(), 1);
    Recorder chunked;
    const std::unique_ptr<ChunkedFile> file = ChunkedFile::Open(Path(c.name), chunked);
    if (file) {
      EXPECT_FALSE(file->Next(4, chunked));
    }
    EXPECT_EQ(chunked.messages, whole.messages);
  }
}

// Another program may cut or extend the file between two chunks: a file cut
// short is a failed read, one that grew reads on past its size at opening.
TEST_F(ChunkedFileTest, AFileThatShrinksFailsAndOneThatGrowsReadsOn) {
  ASSERT_TRUE(WriteFile(Path("f"), "0123456789"));
  {
    const std::unique_ptr<ChunkedFile> file = ChunkedFile::Open(Path("f"), recorder);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Next(4, recorder), QByteArrayView("0123"));
    ASSERT_TRUE(QFile::resize(Path("f"), 6));
    FailureCatcher caught;
    EXPECT_FALSE(file->Next(4, caught));
    ASSERT_TRUE(caught.caught);
    EXPECT_EQ(caught.caught->kind, Failure::Kind::kShortRead);
    EXPECT_EQ(caught.caught->path, FullPath(Path("f")));
    EXPECT_EQ(caught.caught->reason, "6 of 10 bytes read; the file changed meanwhile");
  }
  ASSERT_TRUE(WriteFile(Path("f"), "0123456789"));
  const std::unique_ptr<ChunkedFile> file = ChunkedFile::Open(Path("f"), recorder);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Next(8, recorder), QByteArrayView("01234567"));
  QFile append(Path("f"));
  ASSERT_TRUE(append.open(QIODevice::Append));
  ASSERT_EQ(append.write("ab"), 2);
  append.close();
  EXPECT_EQ(file->Size(), 10);
  EXPECT_EQ(file->Next(8, recorder), QByteArrayView("89ab"));
  EXPECT_EQ(file->Next(8, recorder), QByteArrayView());
  EXPECT_TRUE(recorder.messages.isEmpty());
}

}  // namespace
}  // namespace orvandel
