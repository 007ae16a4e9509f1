// orvandel-cli on what only POSIX systems have: links, pipes and devices,
// mounts, file-size limits, owners and modes, and a POSIX shell.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "cli_fixture.h"
#include "files/folder_lock.h"
#include "tiny_tmpfs.h"

namespace orvandel::testing {
namespace {

// Limits the size of every file the program writes, as `ulimit -f` does.
Preparation LimitFileSize(rlim_t bytes) {
  return [bytes](QProcess& process) {
    process.setChildProcessModifier([bytes] {
      const rlimit limit{bytes, bytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
  };
}

void OutputTo(QProcess& process, const QString& file) { process.setStandardOutputFile(file); }

// Why another user cannot enter a folder on the way to `path`, or nothing.
std::optional<QString> ClosedToOthers(const QString& path) {
  for (QDir folder(QFileInfo(path).absolutePath());; folder.cdUp()) {
    if (!QFile::permissions(folder.path()).testFlag(QFile::ExeOther)) {
      return folder.path() + " is closed to other users";
    }
    if (folder.isRoot()) return std::nullopt;
  }
}

// A copy of the program that other users can start, in a temporary folder
// open to them: the build may lie in a folder only its owner may enter, such
// as root's home. The program needs no library of its own beside it: it links
// the project's code statically and the system's libraries from where the
// system keeps them.
class ProgramForOtherUsers {
 public:
  ProgramForOtherUsers() {
    const QString copy = folder_.path() + "/" + QFileInfo(Program()).fileName();
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther;
    if (!folder_.isValid() || !QFile::setPermissions(folder_.path(), open) ||
        !QFile::copy(Program(), copy) || !QFile::setPermissions(copy, open)) {
      problem_ = "cannot copy " + Program() + " to " + folder_.path();
    } else if (const std::optional<QString> closed = ClosedToOthers(copy)) {
      problem_ = *closed;
    } else {
      path_ = copy;
    }
  }
  // The copy's path, or empty when there is none.
  const QString& Path() const { return path_; }
  // Root may write anywhere: where the suite runs as root, a run as user
  // nobody, from the copy; elsewhere the program as it is, as this user.
  Preparation AsNobodyWhereRoot() const {
    if (::geteuid() != 0) return {};
    return [path = path_](QProcess& process) {
      process.setProgram(path);
      process.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
      });
    };
  }
  const QString& Problem() const { return problem_; }

 private:
  QTemporaryDir folder_;
  QString path_;
  QString problem_;
};

// Whatever link leads to the game executable or its backup, export does not
// write there; a dangling link to where the backup would be counts too.
TEST_F(CliTest, ExportRefusesToWriteOverTheGameOrItsBackupThroughLinks) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QFile::link(Path("EU2.exe"), Path("link.ksr")));
  ASSERT_TRUE(QFile::link("EU2.backup.exe", Path("dangling.ksr")));
  ASSERT_TRUE(QFile::link(game.path(), elsewhere.path() + "/via"));
  const auto hardLink = [&](const QString& from, const QString& to) {
    return ::link(QFile::encodeName(Path(from)).constData(),
                  QFile::encodeName(Path(to)).constData()) == 0;
  };
  ASSERT_TRUE(hardLink("EU2.exe", "hard.ksr"));
  const QString exe = "the game executable " + Path("EU2.exe");
  const QString backup = "the game's backup " + Path("EU2.backup.exe");
  const struct {
    QString output;
    bool backupExists;
    QString written;  // as the message names it
    QString refusal;
  } cases[] = {
      {"link.ksr", false, Path("link.ksr"), "it is " + exe},
      {"hard.ksr", false, Path("hard.ksr"), "it is " + exe},
      {elsewhere.path() + "/via/EU2.exe", false, elsewhere.path() + "/via/EU2.exe", "it is " + exe},
      {"dangling.ksr", false, Path("dangling.ksr"), "it would be taken for " + backup},
      {"backup-hard.ksr", true, Path("backup-hard.ksr"), "it is " + backup},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.toStdString());
    if (c.backupExists && !QFile::exists(Path("EU2.backup.exe"))) {
      ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), original));
      ASSERT_TRUE(hardLink("EU2.backup.exe", "backup-hard.ksr"));
    }
    const Result r = Run({"export", "-o", c.output});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(QString::fromLocal8Bit(r.err), "orvandel-cli: will not write " + c.written + ": " +
                                                 c.refusal + "; nothing written\n");
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  }
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  EXPECT_TRUE(QFileInfo(Path("link.ksr")).isSymLink());
  EXPECT_TRUE(QFileInfo(Path("dangling.ksr")).isSymLink());
  EXPECT_EQ(QDir(game.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList({"backup-hard.ksr", "dangling.ksr", "EU2.backup.exe", "EU2.exe", "hard.ksr",
                         "link.ksr"}));
}

// A game given by a link has its backup beside the file the link leads to as
// well, where the window and a run given that file look for it: export does
// not plant one there, under the backup name of either file name, in any
// letter case.
TEST_F(CliTest, ExportThroughALinkToTheGameRefusesTheBackupNamesBesideTheRealFile) {
  QTemporaryDir links;
  const QString link = links.path() + "/mine.exe";
  ASSERT_TRUE(QFile::link(Path("EU2.exe"), link));
  const QString real = "it would be taken for the game's backup ";
  const struct {
    QString output;
    QString backup;  // as the message names it
  } cases[] = {
      {Path("EU2.backup.exe"), Path("EU2.backup.exe")},
      {Path("eu2.BACKUP.EXE"), Path("EU2.backup.exe")},
      {Path("mine.backup.exe"), Path("mine.backup.exe")},
      {Path("MINE.Backup.exe"), Path("mine.backup.exe")},
      {links.path() + "/mine.backup.exe", links.path() + "/mine.backup.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.toStdString());
    const Result r = Run({"export", "-g", link, "-o", c.output});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(QString::fromLocal8Bit(r.err), "orvandel-cli: will not write " + c.output + ": " +
                                                 real + c.backup + "; nothing written\n");
    EXPECT_TRUE(r.out.isEmpty());
  }
  EXPECT_EQ(Files(), QStringList{"EU2.exe"});
  EXPECT_EQ(QDir(links.path()).entryList(QDir::Files | QDir::System), QStringList{"mine.exe"});
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);

  // Other names beside the real file are just file names.
  EXPECT_EQ(Run({"export", "-g", link, "-o", Path("EU2.ksr")}).status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.ksr")), Run({"export", "-g", link}).out);
}

// A game given by a link is backed up beside the file the link leads to, where
// the window finds the backup; one that earlier versions made beside the link
// becomes that backup where none lies beside the real file.
TEST_F(CliTest, ApplyThroughALinkBacksTheGameUpBesideTheRealFile) {
  QTemporaryDir links;
  const QString link = links.path() + "/mine.exe";
  ASSERT_TRUE(QFile::link(Path("EU2.exe"), link));
  const QString settings = WriteSettings("T\r\nAllowMerchants;infra;3\r\n");
  const Result applied = Run({"apply", "-g", link, settings});
  EXPECT_EQ(applied.status, 0) << applied.err.toStdString();
  EXPECT_TRUE(applied.out.startsWith("Original mine.exe is copied to EU2.backup.exe\n"))
      << applied.out.toStdString();
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  EXPECT_EQ(QDir(links.path()).entryList(QDir::Files | QDir::System), QStringList{"mine.exe"});
  EXPECT_EQ(Run({"restore", "-g", link}).status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);

  QTemporaryDir older;
  const QString oldLink = older.path() + "/mine.exe";
  ASSERT_TRUE(QFile::link(Path("EU2.exe"), oldLink));
  // The game as an earlier version left it: changed, its backup beside the link.
  EXPECT_EQ(Run({"apply", "-g", oldLink, settings}).status, 0);
  ASSERT_TRUE(QFile::remove(Path("EU2.backup.exe")));
  ASSERT_TRUE(WriteFile(older.path() + "/mine.backup.exe", original));
  EXPECT_EQ(Run({"apply", "-g", oldLink, WriteSettings("T\r\nAllowMerchants;naval;4\r\n")}).status,
            0);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  EXPECT_EQ(Run({"restore", "-g", Path("EU2.exe")}).status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

// A link in the backup's place that leads nowhere is a backup that cannot be
// read, not a missing one.
// Through a link the lock is taken where the real file lies, so that an
// apply through the link and one through the real folder take their turns.
TEST_F(CliTest, AGameNamedThroughALinkIsLockedWhereItsFileLies) {
  QTemporaryDir links;
  ASSERT_TRUE(QFile::link(Path("EU2.exe"), links.path() + "/EU2.exe"));
  const QString settings = WriteSettings("T\r\nAllowMerchants;infra;3\r\n");
  const FolderLock other(game.path());
  ASSERT_TRUE(other.Held());
  for (const QString& spelling : {links.path(), links.path() + "/EU2.exe"}) {
    SCOPED_TRACE(spelling.toStdString());
    for (const QStringList& command :
         {QStringList{"apply", "--wait", "0", "-g", spelling, settings},
          QStringList{"restore", "--wait", "0", "-g", spelling}}) {
      const Result r = Run(command);
      EXPECT_EQ(r.status, 5) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains("gave up waiting")) << r.err.toStdString();
    }
  }
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(Files(), QStringList({"EU2.exe", "my.ksr"}));
  EXPECT_EQ(QDir(links.path()).entryList(QDir::Files | QDir::System), QStringList{"EU2.exe"});
}

// A game named through links is named so, and where they lead is said: that
// file is what was written.
TEST_F(CliTest, AGameNamedThroughALinkSaysWhereTheLinksLead) {
  QTemporaryDir links;
  ASSERT_TRUE(QFile::link(Path("EU2.exe"), links.path() + "/EU2.exe"));
  const QString named = links.path() + "/EU2.exe";
  const QString leads = " (the links lead to " + Path("EU2.exe") + ")";
  Result r = Run({"apply", "-g", links.path(), WriteSettings("T\r\nAllowMerchants;infra;3\r\n")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(QString::fromLocal8Bit(r.out).endsWith("1 effect changed in " + named + leads + "\n"))
      << r.out.toStdString();
  r = Run({"restore", "-g", named});
  EXPECT_EQ(QString::fromLocal8Bit(r.out),
            "Restored " + named + leads + " from " + Path("EU2.backup.exe") + "\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  // Named as it is, nothing more is said.
  r = Run({"restore"});
  EXPECT_EQ(QString::fromLocal8Bit(r.out),
            Path("EU2.exe") + " already holds the backup's bytes; nothing written\n");
}

TEST_F(CliTest, RestoreThroughABackupLinkThatLeadsNowhereCannotReadIt) {
  ASSERT_TRUE(QFile::link(Path("gone.exe"), Path("EU2.backup.exe")));
  const Result r = Run({"restore"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(QString::fromLocal8Bit(r.err), "orvandel-cli: cannot read " + Path("EU2.backup.exe") +
                                               ": No such file or directory\n");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

// Output to a device or a pipe goes there as it is written; no replacement
// can be made beside it.
TEST_F(CliTest, ExportToADeviceOrAPipeWritesItDirectly) {
  const QByteArray exported = Run({"export"}).out;
  const Result toStdout = Run({"export", "-o", "/dev/stdout"});
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_TRUE(toStdout.err.isEmpty()) << toStdout.err.toStdString();
  EXPECT_EQ(toStdout.out, exported);

  const QByteArray fifo = QFile::encodeName(Path("pipe.ksr"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  // Open for reading and writing here, so that the program's open does not
  // wait for a reader, and nothing here waits for the program.
  struct Descriptor {
    int fd;
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  } const reader{::open(fifo.constData(), O_RDWR | O_NONBLOCK)};
  ASSERT_GE(reader.fd, 0);
  const Result r = Run({"export", "-o", Path("pipe.ksr")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  QByteArray received(1 << 16, '\0');
  received.resize(std::max<qsizetype>(::read(reader.fd, received.data(), received.size()), 0));
  EXPECT_EQ(received, exported);
  struct stat after {};
  ASSERT_EQ(::stat(fifo.constData(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "the pipe was replaced";
}

// Output that cannot be written whole is a failure, never a done: the file
// it replaces stays as it was, and no temporary file is left.
TEST_F(CliTest, ExportOntoAFullDiskExitsWithFourAndKeepsTheOldFile) {
  const TinyTmpfs disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
  const QByteArray old = "Old settings\r\nAllowMerchants;land;1\r\n";
  ASSERT_TRUE(WriteFile(disk.Path("old.ksr"), old));
  ASSERT_TRUE(disk.Fill());
  const Result r = Run({"export", "-o", disk.Path("old.ksr")});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: cannot write " + disk.Path("old.ksr") + ": No space left on device\n");
  EXPECT_EQ(ReadFile(disk.Path("old.ksr")), old);
  EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"filler", "old.ksr"}));
}

// Past the file-size limit the write fails with its reason; the program is
// not ended by the signal the system sends by default.
TEST_F(CliTest, ExportPastTheFileSizeLimitExitsWithFourAndKeepsTheOldFile) {
  const QByteArray old = "Old settings\r\nAllowMerchants;land;1\r\n";
  ASSERT_TRUE(WriteFile(Path("old.ksr"), old));
  const Result r = Run({"export", "-o", "old.ksr"}, LimitFileSize(100));
  EXPECT_EQ(r.status, 4) << "-1: ended by a signal";
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: cannot write " + Path("old.ksr") + ": File too large\n");
  EXPECT_EQ(ReadFile(Path("old.ksr")), old);
  EXPECT_EQ(QDir(game.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"EU2.exe", "old.ksr"}));
}

// Standard output that cannot take the output is reported as a failed write.
TEST_F(CliTest, StandardOutputOnAFullDeviceExitsWithFour) {
  if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const QString settings = WriteSettings("Title\r\nAllowMerchant;land;1\r\n");
  const QStringList commands[] = {
      {"show"}, {"show", "--format", "json"}, {"export"}, {"check", settings}, {"help", "apply"},
  };
  for (const QStringList& arguments : commands) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Result r = Run(arguments, [](QProcess& p) { OutputTo(p, "/dev/full"); });
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "orvandel-cli: cannot write standard output: No space left on device\n");
  }
  const Result r = Run({"export", "-o", "/dev/full"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "orvandel-cli: cannot write /dev/full: No space left on device\n");
}

// The hint names a command to paste into a shell: the path is quoted only
// where a POSIX shell needs it, and the command runs as printed.
TEST_F(CliTest, ApplyOfAFileWithoutKeysSaysSoAndPointsToCheck) {
  const struct {
    QString settings;  // relative to the game folder
    QString command;
  } cases[] = {
      {"plain.ksr", "orvandel-cli check plain.ksr"},
      {"no keys.ksr", "orvandel-cli check 'no keys.ksr'"},
      {"it's $HOME.ksr", "orvandel-cli check 'it'\\''s $HOME.ksr'"},
      {"-dash.ksr", "orvandel-cli check -- -dash.ksr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.toStdString());
    WriteSettings("AllowMerchants;land;1\nAllowShipyard;land;2\n", c.settings);
    const Result r = Run({"apply", "--", c.settings});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(QString::fromLocal8Bit(r.out),
              c.settings + ": no settings key found; " + c.command +
                  " tells why\n0 effects changed; EU2.exe not written\n");

    QProcess shell;
    shell.setWorkingDirectory(game.path());
    shell.start("/bin/sh",
                {"-c", "\"$0\"" + c.command.mid(QString("orvandel-cli").size()), Program()});
    const Result checked = Finish(shell);
    EXPECT_EQ(checked.status, 1) << checked.err.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(checked.out).startsWith(c.settings + ": the file has LF"))
        << checked.out.toStdString();
  }
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));
}

// A pipe given by name is read as a stream, as "-" is: mod installers pipe
// settings in through a shell's <(...), /dev/stdin or a named pipe.
TEST_F(CliTest, SettingsFromAPipeGivenByNameAreApplied) {
  if (!QFileInfo::exists("/bin/bash")) GTEST_SKIP() << "no /bin/bash for <(...)";
  const QString settings = "Piped\r\nAllowMerchants;infra;6\r\n";
  const QByteArray patched = BuildImage(WithSite(plan, kMerchants, kInfra, 6));
  for (const QString command :
       {"printf %s \"$1\" | \"$0\" apply /dev/stdin", "\"$0\" apply <(printf %s \"$1\")",
        "mkfifo fifo.ksr && { printf %s \"$1\" > fifo.ksr & } && \"$0\" apply fifo.ksr"}) {
    SCOPED_TRACE(command.toStdString());
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
    QProcess shell;
    shell.setWorkingDirectory(game.path());
    shell.start("/bin/bash", {"-c", command, Program(), settings});
    const Result r = Finish(shell);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(r.out).endsWith(
        "AllowMerchants: trade 7 -> infra 6\n1 effect changed in " + Path("EU2.exe") + "\n"))
        << r.out.toStdString();
    EXPECT_EQ(ReadFile(Path("EU2.exe")), patched);
  }
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
}

// Whether a running program waits in a read of its standard input, as Linux
// shows a sleeping program's system call: its number, then its arguments.
bool ReadsStandardInput(qint64 pid) {
  QFile call(QString("/proc/%1/syscall").arg(pid));
  return call.open(QIODevice::ReadOnly) &&
         call.readAll().startsWith(QByteArray::number(SYS_read) + " 0x0 ");
}

// Settings still to come on standard input keep no other apply waiting: they
// are read before the game folder is locked.
TEST_F(CliTest, AnApplyWaitingForItsStandardInputLocksNothing) {
  const auto first = Start({"apply", "-g", game.path(), "-"}, game.path());
  ASSERT_TRUE(first->waitForStarted(kRunLimitMs));
  const QDeadlineTimer deadline(kRunLimitMs);
  while (!ReadsStandardInput(first->processId()) && !deadline.hasExpired() &&
         first->state() == QProcess::Running) {
    QThread::msleep(10);
  }
  ASSERT_TRUE(ReadsStandardInput(first->processId())) << "the apply never read its input";

  const Result second = Run({"apply", "--wait", "0", "-g", game.path(),
                             WriteSettings("T\r\nAllowArtillery;naval;4\r\n")});
  EXPECT_EQ(second.status, 0) << second.err.toStdString();
  const ImagePlan afterSecond = WithSite(plan, kArtillery, kNaval, 4);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(afterSecond));

  first->write("T\r\nAllowMerchants;infra;6\r\n");
  first->closeWriteChannel();
  const Result r = Finish(*first);
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(afterSecond, kMerchants, kInfra, 6)));
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
}

// On a full disk neither a half-made backup nor a half-written game is left.
TEST_F(CliTest, ApplyOntoAFullDiskExitsWithFourAndLeavesTheGameWhole) {
  const QString settings = WriteSettings("T\r\nAllowMerchants;infra;6\r\n");
  ASSERT_EQ(original.size(), 1'000'000);
  const struct {
    const char* what;
    qint64 diskSize;
    QString out;
    QStringList errors;  // "%1" is the disk's folder
    QStringList files;
  } cases[] = {
      {"the backup does not fit",
       1'500'000,
       "",
       {"cannot make the backup %1/EU2.backup.exe: No space left on device; nothing written"},
       {"EU2.exe"}},
      {"the new executable does not fit",
       2'200'000,
       "Original EU2.exe is copied to EU2.backup.exe\n",
       {"cannot write %1/EU2.exe: No space left on device", "%1/EU2.exe is unchanged"},
       {"EU2.backup.exe", "EU2.exe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TinyTmpfs disk(c.diskSize);
    if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
    ASSERT_TRUE(WriteFile(disk.Path("EU2.exe"), original));
    const Result r = Run({"apply", "-g", disk.Folder(), settings});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(QString::fromLocal8Bit(r.out), c.out);
    QString errors;
    for (const QString& error : c.errors)
      errors += "orvandel-cli: " + error.arg(disk.Folder()) + "\n";
    EXPECT_EQ(QString::fromLocal8Bit(r.err), errors);
    EXPECT_EQ(ReadFile(disk.Path("EU2.exe")), original);
    if (QFile::exists(disk.Path("EU2.backup.exe"))) {
      EXPECT_EQ(ReadFile(disk.Path("EU2.backup.exe")), original);
    }
    EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden), c.files);
  }
}

// Exit 4 means nothing changed: whether the game can be replaced is tried
// before the backup is made, and the notice comes only once a backup exists.
TEST_F(CliTest, AGameThatCannotBeReplacedGetsNoBackupAndNoNotice) {
  // Root may write anywhere: run the program as an unprivileged user then,
  // from where that user can reach it and everything the test gives it.
  const bool asRoot = ::geteuid() == 0;
  const ProgramForOtherUsers program;
  if (asRoot && program.Path().isEmpty()) {
    GTEST_SKIP() << "no copy of the program that user nobody can start: "
                 << program.Problem().toStdString();
  }
  const Preparation asNobody = program.AsNobodyWhereRoot();
  const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                      QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(game.path(), readable));
  if (const std::optional<QString> closed = ClosedToOthers(game.path()); asRoot && closed) {
    GTEST_SKIP() << "user nobody cannot reach the game folder: " << closed->toStdString();
  }
  QTemporaryDir settingsDir;
  ASSERT_TRUE(QFile::setPermissions(settingsDir.path(), readable | QFile::WriteOwner));
  const QString settings = settingsDir.path() + "/my.ksr";
  ASSERT_TRUE(WriteFile(settings, "T\r\nAllowMerchants;infra;6\r\n"));

  const Result r = Run({"apply", settings}, asNobody);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: cannot write " + Path("EU2.exe") + ": Permission denied\n");
  EXPECT_TRUE(r.out.isEmpty());
  // The dry run knows it too, without writing anything.
  const Result dry = Run({"apply", "--dry-run", settings}, asNobody);
  EXPECT_EQ(dry.status, 4);
  EXPECT_EQ(dry.err, r.err);
  EXPECT_TRUE(dry.out.isEmpty());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));
  ASSERT_TRUE(QFile::setPermissions(game.path(), readable | QFile::WriteOwner));
}

// A game folder its user may write but not list cannot be locked against
// other programs: the apply says so and changes nothing, where it used to
// replace the game unlocked and then call it unchanged.
TEST_F(CliTest, AGameFolderThatCannotBeLockedIsLeftAsItIs) {
  const bool asRoot = ::geteuid() == 0;
  const ProgramForOtherUsers program;
  if (asRoot && program.Path().isEmpty()) {
    GTEST_SKIP() << "no copy of the program that user nobody can start: "
                 << program.Problem().toStdString();
  }
  const Preparation asNobody = program.AsNobodyWhereRoot();
  QTemporaryDir settingsDir;
  ASSERT_TRUE(QFile::setPermissions(settingsDir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadOther |
                                                            QFile::ExeOther));
  const QString settings = settingsDir.path() + "/my.ksr";
  ASSERT_TRUE(WriteFile(settings, "T\r\nAllowMerchants;infra;6\r\n"));
  const QByteArray folder = QFile::encodeName(game.path());
  if (asRoot) {
    ASSERT_EQ(::chown(QFile::encodeName(Path("EU2.exe")).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(folder.constData(), 0333), 0);
  if (const std::optional<QString> closed = ClosedToOthers(Path("EU2.exe")); asRoot && closed) {
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    GTEST_SKIP() << "user nobody cannot reach the game folder: " << closed->toStdString();
  }

  const Result r = Run({"apply", "-g", Path("EU2.exe"), settings}, asNobody);
  ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(r.err), "orvandel-cli: cannot lock the folder " + game.path() +
                                               ": Permission denied; nothing written\n");
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(Files(), QStringList{"EU2.exe"});
}

// A folder sync that fails, injected by strace at the second fsync: after
// the game's rename the game is changed, and exit 6 says so, its changes
// still listed; after the backup's link the backup is there, said so, and
// the game is as it was (exit 4).
TEST_F(CliTest, AChangeTheSystemDidNotConfirmHasItsOwnExitStatus) {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) GTEST_SKIP() << "needs strace";
  const Preparation syncFails = [&strace](QProcess& process) {
    process.setArguments(QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                                     "inject=fsync:error=EIO:when=2", process.program()} +
                         process.arguments());
    process.setProgram(strace);
    // A sanitized build's leak check cannot work under ptrace.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "detect_leaks=0");
    process.setProcessEnvironment(environment);
  };
  const QString settings = WriteSettings("T\r\nAllowMerchants;infra;6\r\n");
  const auto run = [&] { return Run({"apply", settings}, syncFails); };

  // No backup yet: the first fsync is the backup's data, the second its folder.
  Result r = run();
  if (r.status == 1 && r.err.contains("ptrace")) GTEST_SKIP() << "strace cannot trace here";
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: the backup " + Path("EU2.backup.exe") +
                " is made, but the system did not confirm that it is on the disk: Input/output "
                "error; nothing else written\n");
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);

  // With the backup there: the new file's data, then the folder after the rename.
  r = run();
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(QString::fromLocal8Bit(r.out),
            "AllowMerchants: trade 7 -> infra 6\n1 effect changed in " + Path("EU2.exe") + "\n");
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: " + Path("EU2.exe") +
                " is changed, but the system did not confirm that the change is on the disk: "
                "Input/output error\n");
  EXPECT_NE(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(Files(), QStringList({"EU2.backup.exe", "EU2.exe", "my.ksr"}));
}

// An output in a folder this user may not enter cannot be compared with the
// game, but nor can it be written: said with the system's reason, exit 4,
// not taken for the game.
TEST_F(CliTest, ExportIntoAFolderTheUserMayNotEnterGivesTheSystemsReason) {
  const bool asRoot = ::geteuid() == 0;
  const ProgramForOtherUsers program;
  if (asRoot && program.Path().isEmpty()) {
    GTEST_SKIP() << "no copy of the program that user nobody can start: "
                 << program.Problem().toStdString();
  }
  const Preparation asNobody = program.AsNobodyWhereRoot();
  ASSERT_EQ(::chmod(QFile::encodeName(game.path()).constData(), 0755), 0);
  if (const std::optional<QString> closed = ClosedToOthers(Path("EU2.exe")); asRoot && closed) {
    GTEST_SKIP() << "user nobody cannot reach the game folder: " << closed->toStdString();
  }
  ASSERT_TRUE(QDir(game.path()).mkdir("closed"));
  // Closed to all but root; root is kept out by running as nobody.
  ASSERT_EQ(::chmod(QFile::encodeName(Path("closed")).constData(), asRoot ? 0700 : 0), 0);

  const QString output = Path("closed") + "/out.ksr";
  const Result r = Run({"export", "-o", output}, asNobody);
  ASSERT_EQ(::chmod(QFile::encodeName(Path("closed")).constData(), 0700), 0);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(QString::fromLocal8Bit(r.err),
            "orvandel-cli: cannot write " + output + ": Permission denied\n");
  EXPECT_FALSE(QFile::exists(output));
}

// The backup keeps the original's permission bits and, where the process may
// set it, its group.
TEST_F(CliTest, TheBackupKeepsTheOriginalsModeAndGroup) {
  const QByteArray path = QFile::encodeName(Path("EU2.exe"));
  const gid_t group = ::geteuid() == 0 ? 100 : ::getegid();
  ASSERT_EQ(::chown(path.constData(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(::chmod(path.constData(), 0750), 0);
  ASSERT_EQ(Run({"apply", WriteSettings("T\r\nAllowMerchants;land;1\r\n")}).status, 0);
  struct stat backup {};
  ASSERT_EQ(::stat(QFile::encodeName(Path("EU2.backup.exe")).constData(), &backup), 0);
  EXPECT_EQ(backup.st_mode & 07777, 0750u);
  EXPECT_EQ(backup.st_gid, group);
}

}  // namespace
}  // namespace orvandel::testing
