// The field rule, the fill's limiting, and what an apply then writes.
#include <QAbstractItemView>
#include <QPushButton>

#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

using FieldRuleTest = EditorTest;

// The image that an apply of these settings must leave on disk.
QByteArray Written(ImagePlan plan, const std::array<EffectSetting, kEffectCount>& effects) {
  for (int k = 0; k < kEffectCount; ++k) {
    // Each pass builds on the plan of the one before, so the last plan holds every effect's
    // setting. The cast keeps only the low byte: a level must already lie within 0 to 255.
    plan = WithSite(plan, k, effects[k].Field, static_cast<std::uint8_t>(effects[k].Level));
  }
  return BuildImage(plan);
}

TEST_F(FieldRuleTest, FillLimitsLevelsToTheirFieldsAndApplyWritesTheLimitedLevels) {
  ImagePlan image = RealisticPlan();
  // One row for each field: 75 is over land's 60, 45 over infra's 10, and naval's 0 is within its
  // limit. Trade's 255 is the highest a byte holds; read as signed it would be -1 and not be
  // limited to 10.
  image = WithSite(image, kArtillery, kLand, 75);
  image = WithSite(image, kShipyards, kInfra, 45);
  image = WithSite(image, kMerchants, kNaval, 0);
  image = WithSite(image, kTradingPosts, kTrade, 255);
  Start(image);
  struct Row {
    int effect;
    int field;
    QString shown;
    std::int32_t maximum;
  };
  for (const Row& row : {Row{kArtillery, kLand, "60", 60}, Row{kShipyards, kInfra, "10", 10},
                         Row{kMerchants, kNaval, "0", 60}, Row{kTradingPosts, kTrade, "10", 10}}) {
    SCOPED_TRACE(row.effect);
    EXPECT_EQ(Field(row.effect)->currentIndex(), row.field);
    EXPECT_EQ(Level(row.effect)->Text(), row.shown);
    EXPECT_EQ(Level(row.effect)->Maximum(), row.maximum);
    EXPECT_EQ(Effect(row.effect).Field, row.field);
    EXPECT_EQ(Effect(row.effect).Level, row.shown.toInt());
  }
  EXPECT_FALSE(form->State().Filling);

  // A copy of the settings as they stood before the click, so the file is compared with what the
  // window held then.
  const auto effects = form->State().Effects;
  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(recorder.messages, QStringList{"Information: EU2.exe modified succesfuly!"});
  const QByteArray written = ReadFile(Path("EU2.exe"));
  EXPECT_EQ(written, Written(image, effects));
  // Written takes the window's own settings, so these two bytes check the limits as plain numbers.
  // The level is 12 bytes into a site: land 75 became 60 and infra 45 became 10.
  EXPECT_EQ(written[SitePosition(image, kArtillery) + 12], char{60});
  EXPECT_EQ(written[SitePosition(image, kShipyards) + 12], char{10});
}

// A level the game holds beyond its box's limit is shown limited, as Apply
// will store it; the level box tells so where a screen reader and Shift+F1
// find it, after the mark's original setting, until the row is changed.
TEST_F(FieldRuleTest, ALevelBeyondItsBoxIsToldOnTheBoxUntilTheRowChanges) {
  ImagePlan image = RealisticPlan();
  image = WithSite(image, kArtillery, kLand, 75);
  image = WithSite(image, kShipyards, kInfra, 45);
  // The backup differs from the game only at the shipyards, 3 against 45, so the text must tell
  // the original level and the game's level apart.
  backup = BuildImage(WithSite(image, kShipyards, kInfra, 3));
  Start(image);
  // Shown limited, the row differs from the original game, whose 75 its mark tells.
  const QString artillery =
      "Original game: land 75. The game holds 75; this box shows at most 60, and Apply stores 60";
  const QString shipyards =
      "Original game: infra 3. The game holds 45; this box shows at most 10, and Apply stores 10";
  EXPECT_EQ(Level(kArtillery)->accessibleDescription(), artillery);
  EXPECT_EQ(Level(kArtillery)->whatsThis(), artillery);
  EXPECT_EQ(Field(kArtillery)->accessibleDescription(), "Original game: land 75");
  EXPECT_EQ(Level(kShipyards)->accessibleDescription(), shipyards);
  EXPECT_EQ(Field(kShipyards)->accessibleDescription(), "Original game: infra 3");
  EXPECT_EQ(Level(kMerchants)->accessibleDescription(), "");

  // Changed by the user, the row no longer shows the game's level.
  Level(kArtillery)->setFocus();
  QTest::keyClick(Level(kArtillery), Qt::Key_Down);
  // Only the sentence about the limit goes. The row still differs from the backup's 75, so the
  // mark's text stays.
  EXPECT_EQ(Level(kArtillery)->accessibleDescription(), "Original game: land 75");
  Field(kShipyards)->setFocus();
  QTest::keyClick(Field(kShipyards), Qt::Key_L);
  ASSERT_TRUE(WaitFor([&] { return Field(kShipyards)->currentIndex() == kLand; }));
  EXPECT_EQ(Level(kShipyards)->accessibleDescription(), "Original game: infra 3");
}

// Each choice starts from land 45. Naval allows up to 60, so there a 0 can only come from the
// reset, not from the limit.
TEST_F(FieldRuleTest, EveryKindOfUserChoiceResetsTheLevelAndSetsTheMaximum) {
  struct Choice {
    const char* how;
    std::function<void(QComboBox*)> choose;
    int field;
    std::int32_t maximum;
  };
  const Choice choices[] = {
      {"down arrow", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Down); }, kNaval, 60},
      {"first letter", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_T); }, kTrade, 10},
      {"the opened list",
       [](QComboBox* box) {
         box->showPopup();
         QTest::keyClick(box->view(), Qt::Key_Down);
         // From land, the first Down highlights naval and the second infra; Return then makes the
         // highlighted row the choice.
         QTest::keyClick(box->view(), Qt::Key_Down);
         QTest::keyClick(box->view(), Qt::Key_Return);
       },
       kInfra, 10},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(choice.how);
    // Starting again writes the game afresh and replaces the window, so no choice sees what the
    // one before it left.
    Start(WithSite(RealisticPlan(), kShipyards, kLand, 45));
    QComboBox* box = Field(kShipyards);
    box->setFocus();
    choice.choose(box);
    ASSERT_TRUE(WaitFor([&] { return box->currentIndex() == choice.field; }));
    EXPECT_EQ(Effect(kShipyards).Field, choice.field);
    EXPECT_EQ(Level(kShipyards)->Text(), "0");
    EXPECT_EQ(Effect(kShipyards).Level, 0);
    EXPECT_EQ(Level(kShipyards)->Maximum(), choice.maximum);
  }
}

TEST_F(FieldRuleTest, TypedLevelIsLimitedByTheNewFieldWhenApplyIsClicked) {
  Start(WithSite(RealisticPlan(), kShipyards, kLand, 45));
  QTest::keyClick(Field(kShipyards), Qt::Key_I);  // infra: at most 10
  Level(kShipyards)->setFocus();
  // Selects the whole text, so that 99 replaces the 0 left by the field change instead of joining
  // it.
  QTest::keyClick(Level(kShipyards), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Level(kShipyards), "99");
  // Typing alone does not limit the level: the setting holds 99 until the click on Apply, which
  // writes 10.
  EXPECT_EQ(Effect(kShipyards).Level, 99);

  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  const QByteArray written = ReadFile(Path("EU2.exe"));
  const std::int32_t site = SitePosition(plan, kShipyards);
  // The byte at 3 tells the field and the one at 12 the level, so both the new field and its limit
  // must have reached the file.
  EXPECT_EQ(written[site + 3], static_cast<char>(OffsetByte(kInfra, false)));
  EXPECT_EQ(written[site + 12], char{10});
}

}  // namespace
}  // namespace orvandel::testing
