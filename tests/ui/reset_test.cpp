// "Reset to the original settings": the form filled from the original game
// that the backup keeps, with nothing written before "Apply settings".
#include <QLabel>
#include <QPushButton>

#include "editor_fixture.h"
#include "form_menu.h"

namespace orvandel::testing {
namespace {

const QString kReset = "Reset to the &original settings";
const QString kRestore = "&Restore the original game…";

// Every row of the original game differs from the game's: on land and naval
// the original's level lies above the game's infra or trade maximum, so that a
// fill limiting levels before it sets the fields, or a field rule starting a
// level at 0, shows.
ImagePlan OriginalPlan() {
  ImagePlan plan = RealisticPlan();
  for (int k = 0; k < kEffectCount; ++k) {
    const int field = k % 4;
    plan =
        WithSite(plan, k, field, static_cast<std::uint8_t>(field <= kNaval ? 11 + k : 1 + k % 10));
  }
  return plan;
}
ImagePlan ChangedPlan() {
  ImagePlan plan = RealisticPlan();
  for (int k = 0; k < kEffectCount; ++k) plan = WithSite(plan, k, (k + 2) % 4, 2);
  return plan;
}

class ResetTest : public EditorTest {
 protected:
  int MarkedRows() const {
    int marked = 0;
    for (int k = 0; k < kEffectCount; ++k) {
      marked += form->LabelOf(k)->foregroundRole() == QPalette::Link ? 1 : 0;
    }
    return marked;
  }
  const QAction* ResetAction() const {
    return form->findChild<QAction*>("ResetToOriginalSettings");
  }
};

TEST_F(ResetTest, FillsEveryRowFromTheBackupAndOnlyApplyWritesIt) {
  backup = BuildImage(OriginalPlan());
  Start(ChangedPlan());
  ASSERT_EQ(MarkedRows(), kEffectCount);
  const QByteArray game = ReadFile(Path("EU2.exe"));

  const MenuSeen seen = RightClick(form->LabelOf(kArtillery), kReset);
  EXPECT_TRUE(seen.enabled.contains(kReset));
  for (int k = 0; k < kEffectCount; ++k) {
    SCOPED_TRACE(k);
    const int field = k % 4;
    const int level = field <= kNaval ? 11 + k : 1 + k % 10;
    EXPECT_EQ(Field(k)->currentIndex(), field);
    EXPECT_EQ(Level(k)->Text(), QString::number(level));
    EXPECT_EQ(Level(k)->Maximum(), LevelMaximum(field));
    EXPECT_EQ(Effect(k).Field, field);
    EXPECT_EQ(Effect(k).Level, level);
  }
  EXPECT_EQ(MarkedRows(), 0);
  EXPECT_FALSE(ResetAction()->isEnabled());
  // No question, nothing written.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), game);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), *backup);
  EXPECT_TRUE(form->isVisible());

  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_EQ(recorder.messages, QStringList{"Information: EU2.exe modified succesfuly!"});
  EXPECT_EQ(ReadFile(Path("EU2.exe")), *backup);
}

TEST_F(ResetTest, IsOfferedOnlyWhereTheBackupIsACopyAndTheFormDiffersFromIt) {
  QByteArray noCopy = BuildImage(OriginalPlan());
  noCopy[100] = static_cast<char>(noCopy[100] ^ 1);
  struct Case {
    const char* what;
    std::optional<QByteArray> backup;  // none: the game's own bytes
    bool edited;                       // a row changed by hand after the start
    bool offered;
    bool restoreOffered;
    int marksLeft = 0;  // after the reset
  };
  const Case cases[] = {
      {"the game's own bytes, the form as read", std::nullopt, false, false, false},
      // The undo-all that a restore cannot give: the game is still the original.
      {"the game's own bytes, a row edited", std::nullopt, true, true, false},
      {"a copy with other settings", BuildImage(OriginalPlan()), false, true, true},
      {"another game", noCopy, true, false, false},
      // Filled as trade 10, which the mark tells from the original's 15; a
      // second reset would change nothing.
      {"an original level above its field's maximum",
       BuildImage(WithSite(ChangedPlan(), kMerchants, kTrade, 15)), false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backup = c.backup;
    Start(ChangedPlan());
    const QByteArray game = ReadFile(Path("EU2.exe"));
    const EffectSetting merchants = Effect(kMerchants);
    if (c.edited) QTest::keyClick(Field(kMerchants), Qt::Key_L);  // trade to land
    EXPECT_EQ(ResetAction()->isEnabled(), c.offered);
    const MenuSeen seen = RightClick(form->LabelOf(kArtillery), kReset);
    EXPECT_EQ(seen.enabled.contains(kReset), c.offered);
    EXPECT_EQ(seen.enabled.contains(kRestore), c.restoreOffered);
    if (c.offered && !c.backup) {
      EXPECT_EQ(Effect(kMerchants), merchants);
    }
    EXPECT_EQ(MarkedRows(), c.marksLeft);
    EXPECT_FALSE(ResetAction()->isEnabled());
    EXPECT_EQ(ReadFile(Path("EU2.exe")), game);
    EXPECT_TRUE(recorder.messages.isEmpty());
  }
}

}  // namespace
}  // namespace orvandel::testing
