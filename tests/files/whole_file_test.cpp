#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "files/copy.h"
#include "files/paths.h"
#include "files/platform.h"
#include "files/replace.h"
#include "files/whole_read.h"
#include "image_builder.h"
#include "recorder.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using testing::ReadFile;
using testing::Recorder;
using testing::SystemFault;
using testing::SystemRecording;
using testing::WriteFile;
using Call = SystemFault::Call;

class WholeFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.path() + "/" + name; }
  QString Shown(const QString& name) const { return testing::ShownPath(Path(name)); }
  // Reads `name` whole, as the window does: a failure is reported to
  // `recorder`, in the window's words.
  Status Read(const QString& name) { return Reported(ReadWholeFile(name).status(), recorder); }

  QTemporaryDir dir;
  Recorder recorder;
};

TEST_F(WholeFileTest, ReadHandsBackTheContentFollowedByAZeroByte) {
  ASSERT_TRUE(WriteFile(Path("a.bin"), QByteArray("\x01\x02\xff", 3)));
  const Result<QByteArray> bytes = ReadWholeFile(Path("a.bin"));
  ASSERT_TRUE(bytes) << WindowText(bytes.status()).toStdString();
  EXPECT_EQ(*bytes, QByteArray("\x01\x02\xff", 3));
  EXPECT_EQ(bytes->constData()[3], '\0');

  ASSERT_TRUE(WriteFile(Path("empty"), {}));
  const Result<QByteArray> empty = ReadWholeFile(Path("empty"));
  ASSERT_TRUE(empty) << WindowText(empty.status()).toStdString();
  EXPECT_EQ(empty->size(), 0);
  EXPECT_EQ(empty->constData()[0], '\0');
}

// Large files are read into a buffer moved to a huge-page boundary: the
// bytes, the size and the zero byte after them stay exactly the file's.
TEST_F(WholeFileTest, LargeReadsHandBackExactlyTheFileOnAHugePageBoundary) {
  constexpr qint64 kMiB = qint64{1} << 20;
  for (const qint64 size : {2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1, 4 * kMiB + 4095}) {
    SCOPED_TRACE(size);
    QByteArray content(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
    ASSERT_TRUE(WriteFile(Path("large.bin"), content));
    const Result<QByteArray> bytes = ReadWholeFile(Path("large.bin"));
    ASSERT_TRUE(bytes) << WindowText(bytes.status()).toStdString();
    EXPECT_EQ(*bytes, content);
    EXPECT_EQ(bytes->constData()[size], '\0');
    if (const qint64 boundary = platform::HugePageBoundary(size); boundary > 0) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes->constData()) % boundary, 0u);
    }
  }
}

TEST_F(WholeFileTest, MessagesNameTheLowerCasedFullPath) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("Folder.KSR"));
  EXPECT_FALSE(Read(Path("Folder.KSR")).Ok());
  EXPECT_FALSE(Read(Path("ÉTÉ Missing.Exe")).Ok());

  // A relative name is taken from the current directory.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  EXPECT_FALSE(Read("NoSuch.KSR").Ok());
  QDir::setCurrent(previous);

  EXPECT_EQ(recorder.messages,
            QStringList({"Error: File: \"" + Shown("Folder.KSR") + "\"does not exist!",
                         "Error: File: \"" + Shown("ÉTÉ Missing.Exe") + "\"does not exist!",
                         "Error: File: \"" + Shown("NoSuch.KSR") + "\"does not exist!"}));
}

TEST_F(WholeFileTest, EveryReadFailureShowsExactlyItsOneMessage) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  ASSERT_TRUE(WriteFile(Path("Game.exe"), "content"));
  const QString p = Shown("Game.exe");
  const struct {
    SystemFault fault;
    QString message;
    QString reason;
  } cases[] = {
      {{Call::kOpenToRead, "Game.exe", EACCES},
       "Error: Cannot open file: \"" + p + "\" !",
       "Permission denied"},
      // Its size unknown: never taken for an empty file.
      {{Call::kSize, "Game.exe", EIO, false, 0, /*everyTime=*/true},
       "Error: Cannot read file: \"" + p + "\" !",
       "Input/output error"},
      {{Call::kRead, "Game.exe"}, "Error: Cannot read file: \"" + p + "\" !", "Input/output error"},
      // The file ends early: it shrank meanwhile.
      {{Call::kRead, "Game.exe", EIO, /*partly=*/true},
       "Error: Cannot read whole content of file: \"" + p + "\" !",
       "3 of 7 bytes read; the file changed meanwhile"},
  };
  for (const auto& c : cases) {
    Recorder r;
    SystemRecording system(dir.path());
    system.Refuse(c.fault);
    EXPECT_FALSE(Reported(ReadWholeFile(Path("Game.exe")).status(), r).Ok());
    EXPECT_TRUE(system.AllRefused());
    EXPECT_EQ(r.messages, QStringList{c.message});
    EXPECT_TRUE(r.details.value(0).contains(c.reason)) << r.details.value(0).toStdString();
  }
}

TEST_F(WholeFileTest, FilesOf2GiBOrMoreAreRefusedNotTruncated) {
  QFile big(Path("big"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(qint64(1) << 31));  // sparse: takes no disk space
  big.close();
  EXPECT_FALSE(Read(Path("big")).Ok());
  EXPECT_EQ(recorder.messages, QStringList{"Error: Cannot alocate 2147483648 bytes !"});
}

TEST_F(WholeFileTest, WriteReplacesTheContentAndKeepsPermissions) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), "old content that is longer"));
  const auto permissions =
      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), permissions));
  // As the system keeps them: Windows keeps no more than a read-only mark.
  const QFile::Permissions stored = QFile::permissions(Path("EU2.exe"));
  EXPECT_TRUE(Reported(ReplaceFileContent(Path("EU2.exe"), "new"), recorder).IsDone());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), "new");
  EXPECT_EQ(QFile::permissions(Path("EU2.exe")), stored);

  EXPECT_TRUE(Reported(ReplaceFileContent(Path("EU2.exe"), QByteArrayView()), recorder).IsDone());
  EXPECT_EQ(QFileInfo(Path("EU2.exe")).size(), 0);
  EXPECT_TRUE(Reported(ReplaceFileContent(Path("created.exe"), "x"), recorder).IsDone());
  EXPECT_EQ(ReadFile(Path("created.exe")), "x");
  EXPECT_TRUE(recorder.messages.isEmpty());
  // No temporary file is left behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(WholeFileTest, EveryWriteFailureShowsItsOneMessageAndLeavesTheFileAsItWas) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  const QByteArray original = "the original game executable";
  const QString p = Shown("EU2.exe");
  // The cause the system's error code gives travels with each failure, so
  // that help is told in any language the system speaks.
  const struct {
    SystemFault fault;
    QString message;
    Cause cause;
  } cases[] = {
      {{Call::kCreate, "EU2.exe", ENOSPC},
       "Error: Cannot create file \"" + p + "\" on disk !",
       Cause::kDriveFull},
      {{Call::kCreate, "EU2.exe", EACCES},
       "Error: Cannot create file \"" + p + "\" on disk !",
       Cause::kNoAccess},
      {{Call::kWrite, "EU2.exe", ENOSPC},
       "Error: Cannot write file: \"" + p + "\" !",
       Cause::kDriveFull},
      {{Call::kWrite, "EU2.exe", ENOSPC, /*partly=*/true},
       "Error: Cannot write whole content of file: \"" + p + "\" !",
       Cause::kDriveFull},
      {{Call::kSyncFile, "EU2.exe"}, "Error: Cannot write file: \"" + p + "\" !", Cause::kUnknown},
      {{Call::kRename, "EU2.exe", EROFS},
       "Error: Cannot write file: \"" + p + "\" !",
       Cause::kReadOnlyDrive},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
    Recorder r;
    {
      SystemRecording system(dir.path());
      system.Refuse(c.fault);
      EXPECT_FALSE(Reported(ReplaceFileContent(Path("EU2.exe"), "patched bytes"), r).Ok());
      EXPECT_TRUE(system.AllRefused());
    }
    EXPECT_EQ(r.messages, QStringList{c.message});
    EXPECT_EQ(r.causes, std::vector<Cause>{c.cause});
    EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"EU2.exe"});
  }
}

// Once the new file is renamed in, the old one cannot come back: a folder
// that cannot be synced then is neither success nor "unchanged", but a change
// made and not confirmed, said as such.
TEST_F(WholeFileTest, AFolderNotSyncedAfterTheRenameIsAChangeNotConfirmed) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), "original"));
  Status replaced;
  {
    SystemRecording system(dir.path());
    system.Refuse({Call::kSyncFolder});
    replaced = ReplaceFileContent(Path("EU2.exe"), "patched");
  }
  EXPECT_FALSE(replaced.Ok());
  EXPECT_EQ(replaced.kind, Status::Kind::kChangedUnconfirmed);
  EXPECT_EQ(replaced.reason, "Input/output error");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), "patched");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"EU2.exe"});
}

TEST_F(WholeFileTest, ReadOnlyTargetOrFolderIsRefusedEvenForRoot) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), "original"));
  ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), QFile::ReadOwner | QFile::ReadGroup));
  ASSERT_TRUE(QDir(dir.path()).mkdir("Folder.exe"));
  for (const QString name : {"EU2.exe", "Folder.exe", "no/such/folder/EU2.exe"}) {
    EXPECT_FALSE(Reported(ReplaceFileContent(Path(name), "patched"), recorder).Ok())
        << name.toStdString();
  }
  EXPECT_EQ(recorder.messages,
            QStringList({"Error: Cannot create file \"" + Shown("EU2.exe") + "\" on disk !",
                         "Error: Cannot create file \"" + Shown("Folder.exe") + "\" on disk !",
                         "Error: Cannot create file \"" + Shown("no/such/folder/EU2.exe") +
                             "\" on disk !"}));
  EXPECT_EQ(ReadFile(Path("EU2.exe")), "original");
}

TEST_F(WholeFileTest, AnySpellingOfANameReachesTheOneFileOnDisk) {
  ASSERT_TRUE(WriteFile(Path("Eu2.EXE"), "game"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("EU2.backup.exe"));
  for (const QString name : {"eu2.exe", "Eu2.exe", "EU2.exe"}) {
    EXPECT_EQ(JoinIgnoringCase(dir.path(), name), Path("Eu2.EXE"));
  }
  // A folder does not count; the name is then joined as given.
  EXPECT_EQ(JoinIgnoringCase(dir.path(), "eu2.backup.exe"), Path("eu2.backup.exe"));

  // With two spellings on disk, every spelling still picks the same one.
  ASSERT_TRUE(WriteFile(Path("eu2.exe"), "other"));
  const QString chosen = JoinIgnoringCase(dir.path(), "eu2.exe");
  EXPECT_EQ(JoinIgnoringCase(dir.path(), "EU2.exe"), chosen);
  EXPECT_EQ(JoinIgnoringCase(dir.path(), "Eu2.exe"), chosen);
  EXPECT_EQ(JoinIgnoringCase("/", "etc"), "/etc");
}

TEST_F(WholeFileTest, CopyAppearsOnlyWhenCompleteAndNeverReplaces) {
  const QByteArray content = testing::BuildImage(testing::RealisticPlan(false, 3'000'000));
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), content));
  // Under the folder lock, as every copy is made.
  const auto copy = [this](const QString& to) {
    const FolderLock lock(dir.path());
    return CopyFileWithoutReplacing(Path("EU2.exe"), Path(to), lock);
  };
  // The folder's files, hidden ones too: the lock leaves none.
  const auto files = [this] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
  EXPECT_EQ(copy("EU2.backup.exe").kind, Status::Kind::kDone);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), content);

  // A backup already there stays as it is, whatever it holds.
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), "patched"));
  EXPECT_EQ(copy("EU2.backup.exe").kind, Status::Kind::kAlreadyDone);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), content);
  // A folder of that name is no backup, and is not replaced either.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.exe"));
  const Status onFolder = copy("folder.exe");
  EXPECT_FALSE(onFolder.Ok());
  EXPECT_EQ(onFolder.reason, "Is a directory");
  EXPECT_EQ(files(), QStringList({"EU2.backup.exe", "EU2.exe"}));
}

TEST_F(WholeFileTest, ACopyThatFailsLeavesNothingAndOneNotConfirmedIsThere) {
  ORVANDEL_NEEDS_SYSTEM_RECORDING();
  const QByteArray content = testing::BuildImage(testing::RealisticPlan(false, 3'000'000));
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), content));
  const auto copy = [this](const SystemFault& fault) {
    SystemRecording system(dir.path());
    system.Refuse(fault);
    const FolderLock lock(dir.path());
    const Status outcome = CopyFileWithoutReplacing(Path("EU2.exe"), Path("EU2.backup.exe"), lock);
    EXPECT_TRUE(system.AllRefused());
    return outcome;
  };
  // The folder's files, hidden ones too: the lock leaves none.
  const auto files = [this] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
  for (const SystemFault& fault : {SystemFault{Call::kWrite, "EU2.backup.exe", ENOSPC},
                                   SystemFault{Call::kSyncFile, "EU2.backup.exe"}}) {
    SCOPED_TRACE(static_cast<int>(fault.call));
    const Status failed = copy(fault);
    EXPECT_EQ(failed.kind, Status::Kind::kBackupNotMade);
    EXPECT_EQ(files(), QStringList{"EU2.exe"});
  }
  // A backup whose entry may not be on the disk is not reported made, nor
  // missing: it is there, unconfirmed.
  const Status unconfirmed = copy({Call::kSyncFolder});
  EXPECT_EQ(unconfirmed.kind, Status::Kind::kBackupUnconfirmed);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), content);
}

TEST_F(WholeFileTest, OneFileIsKnownThroughFoldersAndLetterCase) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("real/sub"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("other"));
  ASSERT_TRUE(WriteFile(Path("real/EU2.exe"), "game"));
  ASSERT_TRUE(WriteFile(Path("other/EU2.exe"), "game"));
  // Where the system matches names in any letter case, another spelling is the file.
  const bool anyCase = QFileInfo::exists(Path("real/eu2.EXE"));
  const QString game = Path("real/EU2.exe");
  const struct {
    QString written;
    bool sameFile;
    bool sameEntry;
  } cases[] = {
      {game, true, true},
      {Path("real/sub/../EU2.exe"), true, true},
      {Path("real/eu2.EXE"), anyCase, true},  // found as the game even where not on disk
      {Path("other/EU2.exe"), false, false},  // the same bytes, another file
      {Path("real/EU2.exe.ksr"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written.toStdString());
    EXPECT_EQ(IsSameFile(c.written, game), c.sameFile);
    EXPECT_EQ(IsSameEntryIgnoringCase(c.written, game), c.sameEntry);
  }
  EXPECT_EQ(WrittenPath(game), game);
}

}  // namespace
}  // namespace orvandel
