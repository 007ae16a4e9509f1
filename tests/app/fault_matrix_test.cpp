// Every failure point of the file layer and the backup, forced on each path
// that touches files (start-up, apply, loading settings): each shows exactly
// its messages, and the game executable on disk stays byte for byte as it was.
// Real conditions are made where they can be; the system is made to refuse a
// call for the rest (where it can be). Also hostile settings files, which
// must pass without a message.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>

#include "app/apply.h"
#include "app/start_up.h"
#include "core/effect_catalogue.h"
#include "image_builder.h"
#include "recorder.h"
#include "settings/settings_reader.h"
#include "system_calls.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::Recorder;
using testing::SystemFault;
using testing::WriteFile;
using Call = SystemFault::Call;

constexpr qint64 k2GiB = qint64{1} << 31;

enum class Step { kStartUp, kApply, kLoad };

// What is done to the folder before the step, to make the failure for real.
enum class Condition {
  kAsIs,
  kMissing,         // the file is not there
  kFolder,          // a folder stands under the file's name
  kSparse2GiB,      // a 2 GiB sparse file: more than a read may take
  kReadOnly,        // the game executable lost its write permission
  kBackupIsFolder,  // a folder stands under the backup's name
};

// The file each step's messages name.
enum class Named { kGameExe, kBackup, kSettings };

struct Case {
  const char* what;
  Step step;
  Condition condition;
  std::optional<SystemFault> fault;  // refused by the system during the step
  Named named;
  // Messages with %1 for the path shown (the lower-cased full path, or the
  // settings path as passed for "not found") and %2 for the file's size.
  QStringList messages;
};

const QString kNotExist = "Error: File: \"%1\"does not exist!";
const QString kCannotOpen = "Error: Cannot open file: \"%1\" !";
const QString kCannotRead = "Error: Cannot read file: \"%1\" !";
const QString kNotWholeRead = "Error: Cannot read whole content of file: \"%1\" !";
const QString kCannotAllocate = "Error: Cannot alocate %2 bytes !";
const QString kCannotCreate = "Error: Cannot create file \"%1\" on disk !";
const QString kCannotWrite = "Error: Cannot write file: \"%1\" !";
const QString kNotWholeWritten = "Error: Cannot write whole content of file: \"%1\" !";
const QString kApplyFailed = "Error: EU2.exe write error!";
const QString kNotice = "Information: Original EU2.exe is copied to EU2.backup.exe";
const QString kNoBackup = "Error: Cannot create backup file: \"%1\" !";
const QString kNotFound = "Error: File %1 not found";

using enum Step;
using enum Condition;
using enum Named;

constexpr std::nullopt_t kNone = std::nullopt;
std::optional<SystemFault> Refused(Call call, const char* name, int error = EIO,
                                   bool partly = false) {
  return SystemFault{call, name, error, partly};
}

// Every size asked of the file refused.
std::optional<SystemFault> SizeUnknown(const char* name) {
  return SystemFault{Call::kSize, name, EIO, false, 0, /*everyTime=*/true};
}

const Case kCases[] = {
    // Reading the game executable at start-up: the program ends after one message.
    {"missing", kStartUp, kMissing, kNone, kGameExe, {kNotExist}},
    {"folder", kStartUp, kFolder, kNone, kGameExe, {kNotExist}},
    {"cannot open",
     kStartUp,
     kAsIs,
     Refused(Call::kOpenToRead, "EU2.exe", EACCES),
     kGameExe,
     {kCannotOpen}},
    {"size unknown", kStartUp, kAsIs, SizeUnknown("EU2.exe"), kGameExe, {kCannotRead}},
    {"no memory (2 GiB)", kStartUp, kSparse2GiB, kNone, kGameExe, {kCannotAllocate}},
    {"read error", kStartUp, kAsIs, Refused(Call::kRead, "EU2.exe"), kGameExe, {kCannotRead}},
    {"short read",
     kStartUp,
     kAsIs,
     Refused(Call::kRead, "EU2.exe", EIO, true),
     kGameExe,
     {kNotWholeRead}},
    // The backup: its notice, then its failure; no backup is left behind.
    {"backup is a folder", kStartUp, kBackupIsFolder, kNone, kBackup, {kNotice, kNoBackup}},
    {"backup copy fails",
     kStartUp,
     kAsIs,
     Refused(Call::kWrite, "EU2.backup.exe", ENOSPC),
     kBackup,
     {kNotice, kNoBackup}},
    // Writing the patched image: the writer's message, then the apply's own.
    {"read-only", kApply, kReadOnly, kNone, kGameExe, {kCannotCreate, kApplyFailed}},
    {"cannot create",
     kApply,
     kAsIs,
     Refused(Call::kCreate, "EU2.exe", ENOSPC),
     kGameExe,
     {kCannotCreate, kApplyFailed}},
    {"write error",
     kApply,
     kAsIs,
     Refused(Call::kWrite, "EU2.exe", ENOSPC),
     kGameExe,
     {kCannotWrite, kApplyFailed}},
    {"short write",
     kApply,
     kAsIs,
     Refused(Call::kWrite, "EU2.exe", ENOSPC, true),
     kGameExe,
     {kNotWholeWritten, kApplyFailed}},
    {"replace fails",
     kApply,
     kAsIs,
     Refused(Call::kRename, "EU2.exe"),
     kGameExe,
     {kCannotWrite, kApplyFailed}},
    // Reading a settings file: one message, and the settings stay as they were.
    {"missing", kLoad, kMissing, kNone, kSettings, {kNotFound}},
    {"folder", kLoad, kFolder, kNone, kSettings, {kNotFound}},
    {"cannot open",
     kLoad,
     kAsIs,
     Refused(Call::kOpenToRead, "my.ksr", EACCES),
     kSettings,
     {kCannotOpen}},
    {"size unknown", kLoad, kAsIs, SizeUnknown("my.ksr"), kSettings, {kCannotRead}},
    {"no memory (2 GiB)", kLoad, kSparse2GiB, kNone, kSettings, {kCannotAllocate}},
    {"read error", kLoad, kAsIs, Refused(Call::kRead, "my.ksr"), kSettings, {kCannotRead}},
    {"short read",
     kLoad,
     kAsIs,
     Refused(Call::kRead, "my.ksr", EIO, true),
     kSettings,
     {kNotWholeRead}},
};

// Size, time of last change and, for files a test can afford to read, content.
QByteArray Fingerprint(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return "none";
  QByteArray print = QByteArray::number(info.size()) + " " +
                     QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + " ";
  if (info.size() > (qint64{64} << 20)) return print;
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return "unreadable";
  return print + hash.result().toHex();
}

bool MakeSparse(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.resize(k2GiB);
}

class FaultMatrixTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.path() + "/" + name; }
  // The folder's entries, hidden ones too.
  QStringList Entries() const {
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                   QDir::Name);
  }

  // A game folder with the image, its backup unless the case is about the
  // backup, and a good settings file.
  void Arrange(const Case& c) {
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), image));
    if (c.named != Named::kBackup) {
      ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), image));
    }
    ASSERT_TRUE(WriteFile(Path("my.ksr"),
                          "Settings\r\nAllowArtillery;naval;5\r\n"
                          "AllowBrewery;infra;$3C\r\nAllowAssault;land;7"));
    const QString file = c.named == Named::kSettings ? Path("my.ksr") : Path("EU2.exe");
    switch (c.condition) {
      case Condition::kMissing:
        ASSERT_TRUE(QFile::remove(file));
        break;
      case Condition::kFolder:
        // The start-up looks for "eu2.exe"; the folder must stand under that name.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkdir(c.named == Named::kSettings ? file : Path("eu2.exe")));
        break;
      case Condition::kSparse2GiB:
        ASSERT_TRUE(MakeSparse(file));
        break;
      case Condition::kBackupIsFolder:
        ASSERT_TRUE(QDir().mkdir(Path("EU2.backup.exe")));
        break;
      case Condition::kReadOnly:  // made after the start-up, which would clear it
      case Condition::kAsIs:
        break;
    }
  }

  qint64 NamedFileSize(const Case& c) const {
    return QFileInfo(c.named == Named::kSettings ? Path("my.ksr") : Path("EU2.exe")).size();
  }

  QString Shown(const Case& c) const {
    switch (c.named) {
      case Named::kBackup:
        return testing::ShownPath(Path("EU2.backup.exe"));
      case Named::kSettings:
        return c.messages.first() == kNotFound ? Path("my.ksr")
                                               : testing::ShownPath(Path("my.ksr"));
      case Named::kGameExe:
        break;
    }
    return testing::ShownPath(
        Path(c.condition == Condition::kMissing || c.condition == Condition::kFolder ? "eu2.exe"
                                                                                     : "EU2.exe"));
  }

  QTemporaryDir dir;
  const QByteArray image = BuildImage(testing::RealisticPlan());
};

TEST_F(FaultMatrixTest, EveryFailureShowsItsMessagesAndLeavesTheGameExecutableAsItWas) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.step == Step::kStartUp ? "start-up: "
                             : c.step == Step::kApply ? "apply: "
                                                      : "load: ") +
                 c.what);
    if (c.fault && !testing::SystemRecording::Available()) continue;
    for (const QString& entry : Entries()) {
      if (QFileInfo(Path(entry)).isDir()) {
        ASSERT_TRUE(QDir(Path(entry)).removeRecursively());
        continue;
      }
      // Windows removes no read-only file.
      ASSERT_TRUE(QFile::setPermissions(Path(entry), QFile::ReadOwner | QFile::WriteOwner));
      ASSERT_TRUE(QFile::remove(Path(entry)));
    }
    Arrange(c);
    if (::testing::Test::HasFatalFailure()) return;

    EditState state;
    Recorder recorder;
    if (c.step != Step::kStartUp) {
      ASSERT_TRUE(RunStartUp(state, dir.path(), ResolveGame(dir.path()), recorder).IsDone());
      ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
      // Settings that differ from the image's, so that a write would show.
      for (EffectSetting& e : state.Effects) e = {kTrade, 77, e.SitePos};
      if (c.condition == Condition::kReadOnly) {
        ASSERT_TRUE(QFile::setPermissions(Path("EU2.exe"), QFile::ReadOwner | QFile::ReadGroup));
      }
    }
    const QByteArray gameExe = Fingerprint(Path("EU2.exe"));
    const qint64 size = NamedFileSize(c);
    const QStringList entries = Entries();
    const EditState before = state;

    {
      testing::SystemRecording system(dir.path());
      if (c.fault) system.Refuse(*c.fault);
      switch (c.step) {
        case Step::kStartUp:
          EXPECT_FALSE(RunStartUp(state, dir.path(), ResolveGame(dir.path()), recorder).IsDone());
          break;
        case Step::kApply:
          EXPECT_FALSE(ApplySettings(state, ResolveGame(state.ExeDir), recorder).Ok());
          break;
        case Step::kLoad:
          LoadSettings(state, Path("my.ksr"), recorder);
          EXPECT_EQ(state.Effects, before.Effects);
          EXPECT_EQ(state.SettingsText, before.SettingsText);
          break;
      }
      EXPECT_TRUE(!c.fault || system.AllRefused());
    }

    QStringList expected;
    for (const QString& m : c.messages) {
      expected << QString(m).replace("%1", Shown(c)).replace("%2", QString::number(size));
    }
    EXPECT_EQ(recorder.messages, expected);
    EXPECT_EQ(Fingerprint(Path("EU2.exe")), gameExe);
    // No backup appears after a failure, and no temporary file is left behind.
    EXPECT_EQ(Entries(), entries);
  }
}

// Noise of the given size without zero bytes, so that all of it is text.
QByteArray Noise(qsizetype size) {
  QByteArray noise(size, Qt::Uninitialized);
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (char& byte : noise) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    byte = static_cast<char>((x >> 24) % 255 + 1);
  }
  return noise;
}

TEST_F(FaultMatrixTest, HostileSettingsFilesPassWithoutAMessage) {
  QByteArray lfOnly = "Settings";
  for (int i = 0; i < 100'000; ++i) {
    lfOnly += i % 2 ? "\nAllowArtillery;naval;5" : "\rAllowAssault;infra;3";
  }
  const QByteArray longLine = "Settings\r\nAllowArtillery;naval;" + QByteArray(1 << 20, '7') +
                              "\r\nAllowAssault;infra;5\r\n";
  constexpr EffectSetting kBefore{kNaval, 33, 0};
  const struct {
    const char* what;
    QByteArray content;
    EffectSetting artillery;  // effect 0
    EffectSetting assault;    // effect 1
  } cases[] = {
      {"100 MB of noise", Noise(100 << 20), kBefore, kBefore},
      {"no CR LF", lfOnly, kBefore, kBefore},
      // Read up to 1200 characters: 1179 digits are no 32-bit number, so level 0.
      {"1 MB key line", longLine, {kNaval, 0, 0}, {kInfra, 5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFile(Path("hostile.ksr"), c.content));
    EditState state;
    for (EffectSetting& e : state.Effects) e = kBefore;
    Recorder recorder;
    LoadSettings(state, Path("hostile.ksr"), recorder);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(state.SettingsText.size(), c.content.size());
    EXPECT_EQ(state.Effects[0], c.artillery);
    EXPECT_EQ(state.Effects[1], c.assault);
    for (int k = 2; k < kEffectCount; ++k) EXPECT_EQ(state.Effects[k], kBefore) << "effect " << k;
  }
}

}  // namespace
}  // namespace orvandel
