// orvandel-cli never leaves a damaged, reverted or overwritten game, and its
// backup always gives the untouched original back.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

#include "cli_fixture.h"
#include "core/effect_catalogue.h"

namespace orvandel::testing {
namespace {

QByteArray SettingsLine(int k, const char* field, int level) {
  const std::string_view key = EffectCatalogue::Record(k).settingsKey;
  return QByteArray(key.data(), static_cast<qsizetype>(key.size())) + ";" + field + ";" +
         QByteArray::number(level) + "\r\n";
}

QByteArray AllLandSettings() {
  QByteArray text = "Everything from land 0\r\n";
  for (int k = 0; k < kEffectCount; ++k) text += SettingsLine(k, "land", 0);
  return text;
}

const char kLayoutUnknown[] =
    ": every check site tests land, so neither the game executable nor a backup that is a copy "
    "of it tells its field-offset layout; only land can be written; nothing written\n";

// A game of the 24-byte layout whose own settings, once all set to land, are
// applied back: the backup tells the layout, so the game is the original again.
TEST_F(CliTest, AGameSetToLandTakesItsLayoutFromItsBackup) {
  const QByteArray layout24 = BuildImage(RealisticPlan(true));
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), layout24));
  const Result exported = Run({"export", "-o", Path("own.ksr")});
  ASSERT_EQ(exported.status, 0);
  ASSERT_EQ(Run({"apply", WriteSettings(AllLandSettings(), "land.ksr")}).status, 0);
  ASSERT_EQ(ReadFile(Path("EU2.backup.exe")), layout24);

  EXPECT_TRUE(Run({"show"}).out.contains(" (24-byte layout)\n"));
  const Result back = Run({"apply", Path("own.ksr")});
  EXPECT_EQ(back.status, 0) << back.err.toStdString();
  EXPECT_EQ(ReadFile(Path("EU2.exe")), layout24);

  // Without the backup nothing tells the layout of the land-only game: land
  // goes through, the other fields are refused and nothing is written.
  ASSERT_EQ(Run({"apply", Path("land.ksr")}).status, 0);
  ASSERT_TRUE(QFile::rename(Path("EU2.backup.exe"), Path("moved-away.exe")));
  const QByteArray allLand = ReadFile(Path("EU2.exe"));
  Result r = Run({"apply", WriteSettings("T\r\n" + SettingsLine(kShipyards, "naval", 3))});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(QString::fromLocal8Bit(r.err), "orvandel-cli: " + Path("EU2.exe") + kLayoutUnknown);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), allLand);
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));

  r = Run({"show"});
  EXPECT_TRUE(r.out.startsWith("Game executable: " + Path("EU2.exe").toLocal8Bit() +
                               " (layout unknown: every check site tests land)\n"))
      << r.out.toStdString();
  EXPECT_TRUE(
      QJsonDocument::fromJson(Run({"show", "--format", "json"}).out).object()["layout"].isNull());
  r = Run({"apply", WriteSettings("T\r\n" + SettingsLine(kShipyards, "land", 3))});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

// A site that holds the other layout's offset byte decodes as the same field,
// yet its bytes are not the original's: show marks it.
TEST_F(CliTest, ShowMarksSiteBytesThatDifferFromTheBackupsEvenWhereTheyDecodeAlike) {
  const ImagePlan layout24 = RealisticPlan(true);
  ASSERT_EQ(layout24.sites[3].offset, OffsetByte(kInfra, true));
  ImagePlan mixed = layout24;
  mixed.sites[3].offset = OffsetByte(kInfra, false);
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), BuildImage(mixed)));
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), BuildImage(layout24)));
  const QByteArray out = Run({"show"}).out;
  EXPECT_EQ(out.count(" *\n"), 1) << out.toStdString();
  EXPECT_TRUE(out.contains("\nAllowLevel2Fort           infra ")) << out.toStdString();
  EXPECT_TRUE(out.contains("\n1 effect differs from the backup (*)\n"));
}

// A backup that is no copy of this game (another version, an empty file) can
// give nothing back: apply refuses while it is there, and show says so.
TEST_F(CliTest, ABackupThatIsNoCopyOfThisGameStopsApplyAndIsShown) {
  QByteArray changedOutside = original;
  changedOutside[10] = 'x';
  changedOutside[20] = 'y';
  const struct {
    const char* name;
    QByteArray backup;
    QString reason;
  } cases[] = {
      {"empty", "", "the sizes differ"},
      {"another version", BuildImage(ImagePlan{}) + "tail", "the sizes differ"},
      {"changed outside the sites", changedOutside, "2 bytes differ outside the check sites"},
  };
  const QString settings = WriteSettings("T\r\nAllowMerchants;land;1\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), c.backup));
    for (const bool dryRun : {false, true}) {
      const Result r = Run(dryRun ? QStringList{"apply", "--dry-run", settings}
                                  : QStringList{"apply", settings});
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(QString::fromLocal8Bit(r.err),
                "orvandel-cli: " + Path("EU2.backup.exe") + " is no copy of " + Path("EU2.exe") +
                    " (" + c.reason +
                    "); nothing written. Move it away, and apply makes a new backup first\n");
      EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
    EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), c.backup);

    const Result table = Run({"show"});
    EXPECT_TRUE(table.out.contains(
        "\nBackup: " + Path("EU2.backup.exe").toLocal8Bit() +
        " (not compared: no copy of this game: " + c.reason.toLocal8Bit() + ")\n"))
        << table.out.toStdString();
    const QJsonObject json =
        QJsonDocument::fromJson(Run({"show", "--format", "json"}).out).object();
    EXPECT_EQ(json["backup"].toString(), Path("EU2.backup.exe"));
    EXPECT_EQ(json["backupProblem"].toString(), "no copy of this game: " + c.reason);
  }
}

// After a game update the backup is an older game: restoring it would lose
// the new one, of which no copy is kept.
TEST_F(CliTest, RestoreRefusesABackupOfAnotherVersion) {
  ImagePlan longer = plan;
  longer.size += 4096;
  QByteArray changedOutside = original;
  changedOutside[0] = static_cast<char>(~changedOutside[0]);
  const struct {
    const char* name;
    QByteArray game;
    QString reason;
  } cases[] = {
      {"a game update of another size", BuildImage(longer), "the sizes differ"},
      {"a byte changed outside the sites", changedOutside,
       "1 byte differs outside the check sites"},
  };
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), original));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), c.game));
    const Result r = Run({"restore"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(QString::fromLocal8Bit(r.err),
              "orvandel-cli: not restored: " + Path("EU2.backup.exe") + " is no copy of " +
                  Path("EU2.exe") + " (" + c.reason +
                  "), perhaps of another version of the game; nothing written\n");
    EXPECT_EQ(ReadFile(Path("EU2.exe")), c.game);
    EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  }
}

// A damaged or crafted game may hold a check site 11 bytes after the one
// before, whose first tested byte is then that site's level byte. An apply
// that changes the level is refused, a dry run too, for no scan would find the
// sites again; one that leaves that byte as it is goes through, and restore
// mends a game that an older version broke so.
TEST_F(CliTest, AnApplyThatWouldOverwriteTheNextCheckSiteWritesNothing) {
  constexpr int kFort2 = 3, kFort3 = 4;
  plan.gaps[kFort2] = 11;
  plan.sites[kFort2].level = 0x8B;  // the 0x8B that site kFort3 is found by
  original = BuildImage(plan);
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
  ASSERT_EQ(SitePosition(plan, kFort3), SitePosition(plan, kFort2) + 11);
  const QString changes = WriteSettings("T\r\n" + SettingsLine(kFort2, "land", 5));
  const QString refusal = "orvandel-cli: " + Path("EU2.exe") +
                          ": its check sites overlap: the new level of AllowLevel2Fort would "
                          "change the byte at offset " +
                          QString::number(SitePosition(plan, kFort2) + 12) +
                          ", by which the check site of AllowLevel3Fort is found, after which "
                          "no check site could be found again; nothing written\n";
  for (const QStringList& arguments :
       {QStringList{"apply", "--dry-run", changes}, QStringList{"apply", changes}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Result r = Run(arguments);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(QString::fromLocal8Bit(r.err), refusal);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
    EXPECT_EQ(Files(), QStringList({"EU2.exe", "my.ksr"}));
  }

  // A new field, and a level whose low 8 bits are the byte there already.
  const Result kept = Run({"apply", WriteSettings("T\r\n" + SettingsLine(kFort2, "naval", 395))});
  EXPECT_EQ(kept.status, 0) << kept.err.toStdString();
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(plan, kFort2, kNaval, 0x8B)));
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);

  QByteArray broken = original;
  broken[SitePosition(plan, kFort2) + 12] = 5;
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), broken));
  EXPECT_EQ(Run({"restore"}).status, 0);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

// Applies started at once each hold the game folder's lock from their read to
// their replace, so none undoes another: every file's changes arrive.
TEST_F(CliTest, ParallelAppliesOfDifferentEffectsAllArrive) {
  const int effects[] = {kMerchants, kArtillery, kShipyards, 3, 9, 17};
  std::vector<std::unique_ptr<QProcess>> running;
  ImagePlan expected = plan;
  int i = 0;
  for (const int k : effects) {
    const auto level = static_cast<std::uint8_t>(30 + i);
    const QString settings =
        WriteSettings("T\r\n" + SettingsLine(k, "naval", level), QString("run%1.ksr").arg(i++));
    expected = WithSite(expected, k, kNaval, level);
    running.push_back(Start({"apply", settings}, game.path()));
  }
  for (auto& process : running) EXPECT_EQ(Finish(*process).status, 0);

  QByteArray final = ReadFile(Path("EU2.exe"));
  // The brewery keeps its odd add byte: no file names it.
  EXPECT_EQ(final, BuildImage(expected));
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  QStringList files = Files();
  files.removeIf([](const QString& name) { return name.endsWith(".ksr"); });
  EXPECT_EQ(files, QStringList({"EU2.backup.exe", "EU2.exe"}));
}

}  // namespace
}  // namespace orvandel::testing
