// The file layer on what only POSIX systems have: owners and modes, symbolic
// and hard links, devices, and a mounted file system that fills up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/copy.h"
#include "files/paths.h"
#include "files/replace.h"
#include "image_builder.h"
#include "recorder.h"
#include "tiny_tmpfs.h"

namespace orvandel {
namespace {

using testing::ReadFile;
using testing::Recorder;
using testing::TinyTmpfs;
using testing::WriteFile;

class WholeFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.path() + "/" + name; }

  QTemporaryDir dir;
  Recorder recorder;
};

TEST_F(WholeFileTest, WriteKeepsOwnerAndGroupWhereTheProcessMaySetThem) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), "old"));
  const QByteArray path = QFile::encodeName(Path("EU2.exe"));
  // Only root may give a file away; others keep their own files' owner anyway.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.constData(), 1234, 5678), 0);
  }
  ASSERT_EQ(::chmod(path.constData(), 02750), 0);  // after chown, which clears set-id bits
  struct stat before {};
  ASSERT_EQ(::stat(path.constData(), &before), 0);

  EXPECT_TRUE(Reported(ReplaceFileContent(Path("EU2.exe"), "new"), recorder).IsDone());
  struct stat after {};
  ASSERT_EQ(::stat(path.constData(), &after), 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), "new");
  EXPECT_NE(after.st_ino, before.st_ino) << "the file was not replaced";
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode & 07777, 02750u);
}

TEST_F(WholeFileTest, WriteThroughASymbolicLinkReplacesItsTarget) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  ASSERT_TRUE(WriteFile(Path("real/EU2.exe"), "old"));
  ASSERT_TRUE(QFile::link(Path("real/EU2.exe"), Path("EU2.exe")));
  EXPECT_TRUE(Reported(ReplaceFileContent(Path("EU2.exe"), "new"), recorder).IsDone());
  EXPECT_TRUE(QFileInfo(Path("EU2.exe")).isSymLink());
  EXPECT_EQ(ReadFile(Path("real/EU2.exe")), "new");
}

// A write that does not fit, whether its first bytes do or none at all, fails
// with the system's reason and leaves the old file and no temporary file.
TEST_F(WholeFileTest, AFullDiskFailsWritesAndCopiesWithTheSystemsReason) {
  const TinyTmpfs disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
  const QByteArray old = "the old content";
  const QByteArray bigger(200'000, 'x');
  ASSERT_TRUE(WriteFile(disk.Path("EU2.exe"), old));
  ASSERT_TRUE(WriteFile(Path("big.exe"), bigger));
  for (const bool filled : {false, true}) {
    SCOPED_TRACE(filled ? "no byte fits" : "the first bytes fit");
    if (filled) {
      ASSERT_TRUE(disk.Fill());
    }
    const Status write = ReplaceFileContent(disk.Path("EU2.exe"), bigger);
    EXPECT_EQ(write.kind, filled ? Status::Kind::kCannotWrite : Status::Kind::kShortWrite);
    EXPECT_EQ(write.reason, "No space left on device");
    EXPECT_EQ(ReadFile(disk.Path("EU2.exe")), old);

    const FolderLock lock(disk.Folder());
    const Status copy =
        CopyFileWithoutReplacing(Path("big.exe"), disk.Path("EU2.backup.exe"), lock);
    EXPECT_FALSE(copy.Ok());
    EXPECT_EQ(copy.reason, "No space left on device");
    QStringList expected{"EU2.exe"};
    if (filled) expected << "filler";
    EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
  }
}

TEST_F(WholeFileTest, OutputToADeviceIsWrittenDirectlyAndItsFailureReported) {
  if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // The device took no byte: a write failure that changed nothing.
  const Status full = WriteOutputFile("/dev/full", "text");
  EXPECT_EQ(full.kind, Status::Kind::kCannotWrite);
  EXPECT_EQ(full.path, "/dev/full");
  EXPECT_EQ(full.reason, "No space left on device");

  const Status null = WriteOutputFile("/dev/null", "text");
  EXPECT_TRUE(null.IsDone()) << WindowText(null).toStdString();
  EXPECT_FALSE(QFileInfo("/dev/null").isFile());
  // A regular file is still replaced in one step.
  ASSERT_TRUE(WriteFile(Path("out.ksr"), "old"));
  const Status replaced = WriteOutputFile(Path("out.ksr"), "new");
  EXPECT_TRUE(replaced.IsDone()) << WindowText(replaced).toStdString();
  EXPECT_EQ(ReadFile(Path("out.ksr")), "new");
}

TEST_F(WholeFileTest, OneFileIsKnownThroughLinks) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  ASSERT_TRUE(WriteFile(Path("real/EU2.exe"), "game"));
  ASSERT_TRUE(QFile::link(Path("real/EU2.exe"), Path("link.ksr")));
  ASSERT_TRUE(QFile::link(Path("link.ksr"), Path("link-to-link.ksr")));
  ASSERT_TRUE(QFile::link("real/EU2.backup.exe", Path("dangling.ksr")));
  ASSERT_TRUE(QFile::link(Path("real"), Path("via")));
  ASSERT_EQ(::link(QFile::encodeName(Path("real/EU2.exe")).constData(),
                   QFile::encodeName(Path("hard.ksr")).constData()),
            0);
  const QString game = Path("real/EU2.exe");
  const struct {
    QString written;
    bool sameFile;
    bool sameEntry;
  } cases[] = {
      {WrittenPath(Path("link-to-link.ksr")), true, true},
      {Path("hard.ksr"), true, false},
      {Path("via/EU2.exe"), true, true},
      {Path("via/Eu2.Exe"), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written.toStdString());
    EXPECT_EQ(IsSameFile(c.written, game), c.sameFile);
    EXPECT_EQ(IsSameEntryIgnoringCase(c.written, game), c.sameEntry);
  }
  // A dangling link leads where a write through it would create the file.
  EXPECT_EQ(WrittenPath(Path("dangling.ksr")), Path("real/EU2.backup.exe"));
  EXPECT_EQ(WrittenPath(Path("real/EU2.exe")), game);
}

// Where the system cannot compare (a link loop, a name too long), the answer
// says so rather than "different": a guard must take it as "may be the game".
TEST_F(WholeFileTest, AComparisonTheSystemCannotMakeIsToldApart) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), "game"));
  ASSERT_TRUE(QFile::link(Path("loop-b"), Path("loop-a")));
  ASSERT_TRUE(QFile::link(Path("loop-a"), Path("loop-b")));
  const QString game = Path("EU2.exe");
  EXPECT_EQ(CompareFiles(Path("loop-a"), game), Sameness::kCannotTell);
  EXPECT_EQ(CompareFiles(Path(QString(5000, QChar(u'n'))), game), Sameness::kCannotTell);
  EXPECT_EQ(CompareFiles(Path("missing.ksr"), game), Sameness::kDifferent);
  EXPECT_FALSE(IsSameFile(Path("loop-a"), game));
}

}  // namespace
}  // namespace orvandel
