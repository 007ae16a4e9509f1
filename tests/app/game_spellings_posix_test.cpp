// Every spelling of one game, links among them, leads every use case to the
// same file, folder lock and backup, whichever spelling comes first.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "app/game_files.h"
#include "app/game_image.h"
#include "app/original_game.h"
#include "app/restore_game.h"
#include "app/save_settings.h"
#include "app/settings_file_apply.h"
#include "app/silent_run.h"
#include "app/start_up.h"
#include "app/write_image_file.h"
#include "files/folder_lock.h"
#include "image/encoder.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::BuildImage;
using testing::ReadFile;
using testing::Recorder;
using testing::WriteFile;
using Kind = Status::Kind;

constexpr int kMerchants = 21;

// Game/EU2.exe, reached also through Shortcut/EU2.exe (a link to the file)
// and Linked (a link to the folder).
class GameSpellingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(root.path()).mkpath("Game"));
    ASSERT_TRUE(QDir(root.path()).mkpath("Shortcut"));
    original = BuildImage(testing::RealisticPlan());
    ASSERT_TRUE(WriteFile(Path("Game/EU2.exe"), original));
    ASSERT_TRUE(QFile::link(Path("Game/EU2.exe"), Path("Shortcut/EU2.exe")));
    ASSERT_TRUE(QFile::link(Path("Game"), Path("Linked")));
    ASSERT_TRUE(WriteFile(Path("infra.ksr"), "T\r\nAllowMerchants;infra;3\r\n"));
    ASSERT_TRUE(WriteFile(Path("naval.ksr"), "T\r\nAllowArtillery;naval;9\r\n"));
  }
  QString Path(const QString& name) const { return root.path() + "/" + name; }
  QStringList Entries(const QString& folder) const {
    return QDir(Path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  bool Apply(const QString& spelling, const QString& settings) {
    const Result<SettingsFileOutcome> applied =
        ApplySettingsFile(ResolveGame(Path(spelling)), Path(settings), false, recorder);
    return applied.status().kind == Kind::kDone;
  }
  // The game as a scan finds it, its failure told to the recorder as the
  // use cases tell theirs.
  Result<EditState> Opened(const QString& path) {
    Result<EditState> state = OpenGameImage(path);
    if (!state.status().Ok()) recorder.Fail(state.status());
    return state;
  }

  // Every way of naming the one game: folder, file, the file in another
  // letter case, a folder whose EU2.exe is a link, the link itself, a link
  // to the folder.
  const QStringList spellings{"Game",          "Game/EU2.exe",     "Game/eu2.EXE",
                              "Shortcut",      "Shortcut/EU2.exe", "Linked",
                              "Linked/EU2.exe"};
  QTemporaryDir root;
  QByteArray original;
  Recorder recorder;
};

TEST_F(GameSpellingsTest, EverySpellingResolvesToOneFileFolderAndBackup) {
  const GameFiles game = ResolveGame(Path("Game"));
  EXPECT_EQ(game.exe, QDir(Path("Game")).canonicalPath() + "/EU2.exe");
  EXPECT_EQ(game.backup, QDir(Path("Game")).canonicalPath() + "/EU2.backup.exe");
  EXPECT_EQ(game.folder, QDir(Path("Game")).canonicalPath());
  for (const QString& spelling : spellings) {
    SCOPED_TRACE(spelling.toStdString());
    const GameFiles files = ResolveGame(Path(spelling));
    EXPECT_EQ(files.exe, game.exe);
    EXPECT_EQ(files.folder, game.folder);
    EXPECT_EQ(files.backup, game.backup);
    EXPECT_EQ(files.backupName, "EU2.backup.exe");
  }
}

// Two applies through any two spellings compose; the backup is made once,
// beside the real file, from the untouched game; a restore through either
// spelling puts the original back.
TEST_F(GameSpellingsTest, ApplyAndRestoreAgreeInEitherOrderOfSpellings) {
  for (const QString& first : spellings) {
    for (const QString& second : spellings) {
      SCOPED_TRACE((first + " then " + second).toStdString());
      ASSERT_TRUE(WriteFile(Path("Game/EU2.exe"), original));
      QFile::remove(Path("Game/EU2.backup.exe"));
      ASSERT_TRUE(Apply(first, "infra.ksr")) << recorder.messages.join('\n').toStdString();
      ASSERT_TRUE(Apply(second, "naval.ksr")) << recorder.messages.join('\n').toStdString();
      EXPECT_EQ(ReadFile(Path("Game/EU2.backup.exe")), original);
      const Result<EditState> patched = Opened(Path("Game/EU2.exe"));
      ASSERT_TRUE(patched) << recorder.messages.join('\n').toStdString();
      EXPECT_EQ(patched->Effects[kMerchants].Field, kInfra);
      EXPECT_EQ(patched->Effects[0].Field, kNaval);
      EXPECT_EQ(Entries("Shortcut"), QStringList{"EU2.exe"});

      ASSERT_EQ(RestoreGame(ResolveGame(Path(first)), recorder).kind, Kind::kDone);
      EXPECT_EQ(ReadFile(Path("Game/EU2.exe")), original);
      EXPECT_EQ(RestoreGame(ResolveGame(Path(second)), recorder).kind, Kind::kAlreadyDone);
    }
  }
}

// The window and its silent run take a folder: one whose EU2.exe is a link
// backs the game up beside the real file, where an apply through the real
// folder finds it, and the other way round.
TEST_F(GameSpellingsTest, TheFirstSilentRunAndAnApplyShareOneBackup) {
  ASSERT_TRUE(WriteFile(Path("default.ksr"), "T\r\nAllowMerchants;infra;3\r\n"));
  const QString current = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root.path()));
  for (const auto& [window, cli] : {std::pair{"Shortcut", "Game"}, std::pair{"Game", "Shortcut"},
                                    std::pair{"Linked", "Shortcut/EU2.exe"}}) {
    for (const bool windowFirst : {true, false}) {
      SCOPED_TRACE(std::string(window) + " / " + cli + (windowFirst ? ", window first" : ""));
      ASSERT_TRUE(WriteFile(Path("Game/EU2.exe"), original));
      QFile::remove(Path("Game/EU2.backup.exe"));
      if (!windowFirst) {
        ASSERT_TRUE(Apply(cli, "naval.ksr"));
      }
      EditState state;
      const GameFiles files = ResolveGame(Path(window));
      ASSERT_EQ(RunStartUp(state, Path(window), files, recorder).kind, Kind::kDone);
      RunSilentApply(state, files, recorder);
      if (windowFirst) {
        ASSERT_TRUE(Apply(cli, "naval.ksr"));
      }
      EXPECT_EQ(ReadFile(Path("Game/EU2.backup.exe")), original);
      EXPECT_EQ(Entries("Shortcut"), QStringList{"EU2.exe"});
      const Result<EditState> patched = Opened(Path("Game/EU2.exe"));
      ASSERT_TRUE(patched) << recorder.messages.join('\n').toStdString();
      EXPECT_EQ(patched->Effects[kMerchants].Field, kInfra);
      EXPECT_EQ(patched->Effects[0].Field, kNaval);
    }
  }
  ASSERT_TRUE(QDir::setCurrent(current));
}

// Export's and save's guard: every spelling of the game's files is refused,
// through whichever spelling the game was named.
TEST_F(GameSpellingsTest, TheGuardsRefuseTheGameAndItsBackupThroughEverySpelling) {
  // The game itself by any link, or a name taken for it or for the backup,
  // which is not made yet.
  using Target = std::pair<QString, Kind>;
  const std::vector<Target> gameFiles{{"Game/EU2.exe", Kind::kOutputIsGame},
                                      {"Game/eu2.exe", Kind::kOutputTakenForGame},
                                      {"Shortcut/EU2.exe", Kind::kOutputIsGame},
                                      {"Linked/EU2.exe", Kind::kOutputIsGame},
                                      {"Game/EU2.backup.exe", Kind::kOutputTakenForBackup},
                                      {"Linked/eu2.BACKUP.exe", Kind::kOutputTakenForBackup}};
  // Where the game is named through the link's folder, names there would
  // be taken for the game and its backup too.
  const std::vector<Target> besideTheLink{{"Shortcut/eu2.EXE", Kind::kOutputTakenForGame},
                                          {"Shortcut/EU2.backup.exe", Kind::kOutputTakenForBackup}};
  for (const QString& spelling : spellings) {
    const GameFiles files = ResolveGame(Path(spelling));
    const bool throughTheLink = spelling.startsWith("Shortcut");
    std::vector<Target> targets = gameFiles;
    if (throughTheLink) targets.insert(targets.end(), besideTheLink.begin(), besideTheLink.end());
    for (const auto& [target, refusal] : targets) {
      SCOPED_TRACE((spelling + " writing " + target).toStdString());
      EXPECT_TRUE(GameFileWrittenBy(files, Path(target)));
      EditState state;
      state.ExeDir = files.folder;
      Recorder refused;
      EXPECT_EQ(SaveSettingsFile(state, files, Path(target), refused).kind, refusal);
    }
    EXPECT_FALSE(GameFileWrittenBy(files, Path("Game/campaign.ksr")));
    if (!throughTheLink) {
      EXPECT_FALSE(GameFileWrittenBy(files, Path("Shortcut/eu2.EXE")));
    }
  }
  EXPECT_EQ(ReadFile(Path("Game/EU2.exe")), original);
  EXPECT_EQ(Entries("Game"), QStringList{"EU2.exe"});
}

// A backup that an earlier version made beside a link is adopted as the one
// backup where it is a copy of this game, and left alone where it is not.
TEST_F(GameSpellingsTest, ABackupBesideALinkIsAdoptedOnlyWhereItIsACopy) {
  ASSERT_TRUE(WriteFile(Path("Shortcut/EU2.backup.exe"), original));
  ASSERT_TRUE(Apply("Shortcut", "infra.ksr"));
  EXPECT_EQ(ReadFile(Path("Game/EU2.backup.exe")), original);

  // Of another game: the game itself is copied instead.
  QFile::remove(Path("Game/EU2.backup.exe"));
  QByteArray other = original;
  other[10] = static_cast<char>(other[10] ^ 0x55);
  ASSERT_TRUE(WriteFile(Path("Shortcut/EU2.backup.exe"), other));
  const QByteArray before = ReadFile(Path("Game/EU2.exe"));
  ASSERT_TRUE(Apply("Shortcut/EU2.exe", "naval.ksr"));
  EXPECT_EQ(ReadFile(Path("Game/EU2.backup.exe")), before);
  EXPECT_EQ(ReadFile(Path("Shortcut/EU2.backup.exe")), other);

  // A restore with only such a backup restores from it and keeps it beside the game.
  QFile::remove(Path("Game/EU2.backup.exe"));
  ASSERT_TRUE(WriteFile(Path("Shortcut/EU2.backup.exe"), original));
  ASSERT_EQ(RestoreGame(ResolveGame(Path("Shortcut")), recorder).kind, Kind::kDone);
  EXPECT_EQ(ReadFile(Path("Game/EU2.exe")), original);
  EXPECT_EQ(ReadFile(Path("Game/EU2.backup.exe")), original);
}

// Where links and ".." meet, the game is the one the system finds, not the
// one the text would name once cleaned: apply, backup and the guards all go
// where the system goes.
TEST_F(GameSpellingsTest, LinksAndDotsLeadWhereTheSystemLeads) {
  // "top/link/../EU2.exe" is top/real/EU2.exe to the system (link leads to
  // real/sub), not top/EU2.exe, which is another game. And "t/Shortcut"
  // leads to t/deep/real, whose EU2.exe links to ../other/EU2.exe: the game
  // in t/deep/other, not the one in t/other.
  QByteArray other = original;
  other[10] = static_cast<char>(other[10] ^ 0x55);
  for (const char* folder : {"top/real/sub", "t/deep/real", "t/deep/other", "t/other"}) {
    ASSERT_TRUE(QDir(root.path()).mkpath(folder));
  }
  ASSERT_TRUE(WriteFile(Path("top/EU2.exe"), other));
  ASSERT_TRUE(WriteFile(Path("top/real/EU2.exe"), original));
  ASSERT_TRUE(QFile::link("real/sub", Path("top/link")));
  ASSERT_TRUE(WriteFile(Path("t/deep/other/EU2.exe"), original));
  ASSERT_TRUE(WriteFile(Path("t/other/EU2.exe"), other));
  ASSERT_TRUE(QFile::link("deep/real", Path("t/Shortcut")));
  ASSERT_TRUE(QFile::link("../other/EU2.exe", Path("t/deep/real/EU2.exe")));

  const struct {
    const char* given;
    const char* game;     // where the system finds it
    const char* another;  // the game the text alone would name
  } cases[] = {{"top/link/../EU2.exe", "top/real", "top"},
               {"top/link/..", "top/real", "top"},
               {"t/Shortcut", "t/deep/other", "t/other"},
               {"t/Shortcut/EU2.exe", "t/deep/other", "t/other"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const QString game = QDir(Path(c.game)).canonicalPath();
    const GameFiles files = ResolveGame(Path(c.given));
    EXPECT_EQ(files.exe, game + "/EU2.exe");
    EXPECT_EQ(files.folder, game);
    ASSERT_TRUE(WriteFile(game + "/EU2.exe", original));
    QFile::remove(game + "/EU2.backup.exe");
    ASSERT_TRUE(Apply(c.given, "infra.ksr")) << recorder.messages.join('\n').toStdString();
    EXPECT_NE(ReadFile(game + "/EU2.exe"), original);
    EXPECT_EQ(ReadFile(game + "/EU2.backup.exe"), original);
    EXPECT_EQ(ReadFile(Path(c.another) + "/EU2.exe"), other);
    EXPECT_FALSE(QFile::exists(Path(c.another) + "/EU2.backup.exe"));
    // The name given is the game's own, whichever spelling named the game.
    const QString givenExe =
        Path(c.given) + (QString(c.given).endsWith("EU2.exe") ? "" : "/EU2.exe");
    EXPECT_EQ(GameFileWrittenBy(ResolveGame(game), givenExe), game + "/EU2.exe");
    EXPECT_FALSE(GameFileWrittenBy(files, Path(c.another) + "/EU2.exe"));
  }
}

// The game is found once: a link put in the executable's place afterwards
// (as a mod manager that swaps executables by links does) is replaced, not
// followed into a folder whose lock nobody holds.
TEST_F(GameSpellingsTest, ALinkPutInTheGamesPlaceAfterItWasFoundIsNotFollowed) {
  ASSERT_TRUE(QDir(root.path()).mkpath("Elsewhere"));
  ASSERT_TRUE(WriteFile(Path("Elsewhere/EU2.exe"), original));
  ASSERT_TRUE(WriteFile(Path("Game/EU2.backup.exe"), original));
  const GameFiles files = ResolveGame(Path("Game"));
  ASSERT_TRUE(QFile::remove(Path("Game/EU2.exe")));
  ASSERT_TRUE(QFile::link(Path("Elsewhere/EU2.exe"), Path("Game/EU2.exe")));

  const Result<SettingsFileOutcome> applied =
      ApplySettingsFile(files, Path("infra.ksr"), false, recorder);
  EXPECT_EQ(applied.status().kind, Kind::kDone) << recorder.messages.join('\n').toStdString();
  EXPECT_EQ(ReadFile(Path("Elsewhere/EU2.exe")), original);
  EXPECT_FALSE(QFileInfo(Path("Game/EU2.exe")).isSymLink());
  EXPECT_NE(ReadFile(Path("Game/EU2.exe")), original);
  EXPECT_EQ(QDir(Path("Elsewhere")).entryList(QDir::Files | QDir::Hidden), QStringList{"EU2.exe"});
}

// Once locked, the game's folder is worked on through the lock's handle on
// it: a folder put in its place by name afterwards gets neither the new file
// nor the backup, which go where the lock is held.
TEST_F(GameSpellingsTest, TheLockedFolderIsWrittenThroughItsHandleNotItsNameAgain) {
  const GameFiles files = ResolveGame(Path("Game"));
  const Result<EditState> game = Opened(files.exe);
  ASSERT_TRUE(game) << recorder.messages.join('\n').toStdString();
  EditState patched = *game;
  patched.Effects[kMerchants].Level += 1;
  EncodeSettings(patched);

  const FolderLock lock(files.folder);
  ASSERT_TRUE(lock.Held());
  ASSERT_TRUE(QDir(root.path()).rename("Game", "Moved"));
  ASSERT_TRUE(QDir(root.path()).mkpath("Game"));
  QByteArray other = original;
  other[10] = static_cast<char>(other[10] ^ 0x55);
  ASSERT_TRUE(WriteFile(Path("Game/EU2.exe"), other));

  const QByteArrayView bytes(patched.Image.constData(), patched.ImageSize);
  EXPECT_EQ(
      WriteImageFile(files, lock, ImageWrite{bytes, *game, /*makeBackup=*/true}, recorder).kind,
      Kind::kDone)
      << recorder.messages.join('\n').toStdString();
  EXPECT_EQ(ReadFile(Path("Moved/EU2.exe")), patched.Image);
  EXPECT_EQ(ReadFile(Path("Moved/EU2.backup.exe")), original);
  EXPECT_EQ(ReadFile(Path("Game/EU2.exe")), other);
  EXPECT_EQ(Entries("Game"), QStringList{"EU2.exe"});
}

// Between finding the game and locking its folder, a link put in that
// folder's place (as a mod manager that swaps folders by links would) would
// lead the lock and every step after it to another game: nothing is written.
TEST_F(GameSpellingsTest, AFolderSwappedForALinkBeforeTheLockIsLeftAlone) {
  const GameFiles files = ResolveGame(Path("Game"));
  ASSERT_TRUE(QDir(root.path()).rename("Game", "Moved"));
  ASSERT_TRUE(QDir(root.path()).mkpath("Other"));
  QByteArray other = original;
  other[10] = static_cast<char>(other[10] ^ 0x55);
  ASSERT_TRUE(WriteFile(Path("Other/EU2.exe"), other));
  ASSERT_TRUE(QFile::link(Path("Other"), Path("Game")));

  const Result<SettingsFileOutcome> applied =
      ApplySettingsFile(files, Path("infra.ksr"), false, recorder);
  EXPECT_EQ(applied.status().kind, Kind::kCannotLock);
  ASSERT_FALSE(recorder.messages.isEmpty());
  EXPECT_TRUE(recorder.messages.front().contains(
      "one of its folders is a link now, which it was not when the game was found"))
      << recorder.messages.join('\n').toStdString();
  EXPECT_EQ(ReadFile(Path("Other/EU2.exe")), other);
  EXPECT_EQ(Entries("Other"), QStringList{"EU2.exe"});
  EXPECT_EQ(ReadFile(Path("Moved/EU2.exe")), original);
  EXPECT_EQ(Entries("Moved"), QStringList{"EU2.exe"});

  // A link that leads nowhere is a game that is not there, as before.
  recorder.messages.clear();
  ASSERT_TRUE(QFile::link(Path("Gone"), Path("Dangling")));
  const Result<SettingsFileOutcome> missing =
      ApplySettingsFile(ResolveGame(Path("Dangling/Sub")), Path("infra.ksr"), false, recorder);
  EXPECT_EQ(missing.status().kind, Kind::kMissing);
  EXPECT_FALSE(recorder.messages.join('\n').contains("a link now"))
      << recorder.messages.join('\n').toStdString();
}

}  // namespace
}  // namespace orvandel
