// The level box driven with real keys and clicks, and the effect it feeds.
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>

#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

// Starts the editor on a game with known levels, then types, pastes, steps and tabs in one level
// box, checking after each action both the text shown and the level held by the form's state.
// Editing updates the state at once, even out of range; limiting comes when the focus leaves or an
// arrow key steps. The helpers build on each other: the box must have the focus before LeaveBox,
// which sends Tab to the focused widget. The last test needs no form and drives a bare box through
// its setters.
class LevelBoxTest : public EditorTest {
 protected:
  // Merchants: trade, level 5 (maximum 10). Shipyards: land, level 30.
  void SetUp() override {
    EditorTest::SetUp();
    Start(WithSite(WithSite(RealisticPlan(), kMerchants, kTrade, 5), kShipyards, kLand, 30));
    box = Level(kMerchants);
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
  }
  void SelectAll() { QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier); }
  void LeaveBox() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
  // Text and effect are checked together because they can differ: "+7" reads 7, and "abc" or an
  // empty box reads 0. It looks at Merchants only, so a test of another box has to compare for
  // itself.
  void ExpectShows(const QString& text, std::int32_t level) {
    EXPECT_EQ(box->Text(), text);
    EXPECT_EQ(Effect(kMerchants).Level, level);
  }

  LevelBox* box = nullptr;
};

TEST_F(LevelBoxTest, TypedTextCountsAtOnceAndIsLimitedWhenTheFocusLeaves) {
  // Taken from the box's locale, since the separator may be a comma there.
  const QString point = box->locale().decimalPoint();
  struct Case {
    QString typed;
    QString shown;
    std::int32_t level;
    QString shownAfterLeaving;
    std::int32_t levelAfterLeaving;
  };
  // Only a level out of range is rewritten on leaving: 99 becomes "10" and -5 becomes "0", but
  // "+7" keeps its sign because 7 is allowed.
  const Case cases[] = {
      {"99", "99", 99, "10", 10}, {"-5", "-5", -5, "0", 0},
      {"+7", "+7", 7, "+7", 7},   {"1" + point + "5", "1" + point + "5", 0, "1" + point + "5", 0},
      {"x3", "3", 3, "3", 3},  // the letter is refused
      {" 8", "8", 8, "8", 8},  // so is the blank
      {"$A", "5", 5, "5", 5},  // and a hexadecimal prefix: the text stays as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    box->SetValue(5);
    box->setFocus();
    SelectAll();
    QTest::keyClicks(box, c.typed);
    ExpectShows(c.shown, c.level);
    LeaveBox();
    ExpectShows(c.shownAfterLeaving, c.levelAfterLeaving);
  }
}

TEST_F(LevelBoxTest, EnterIsRefusedAndPressesNothing) {
  // With the cursor at the end, 4 makes "54". That is above the maximum 10, so an Enter that
  // limited the text would show.
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClick(box, Qt::Key_4);
  QSignalSpy changes(box, &LevelBox::Changed);
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(changes.count(), 0);
  ExpectShows("54", 54);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(LevelBoxTest, PastedTextIsNotFilteredAndCutNotifies) {
  // A typed letter is refused, so only the clipboard can bring "abc" in.
  QGuiApplication::clipboard()->setText("abc");
  SelectAll();
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  ExpectShows("abc", 0);
  LeaveBox();
  ExpectShows("abc", 0);  // not a number reads 0, which needs no limiting

  box->setFocus();
  QGuiApplication::clipboard()->setText("42");
  SelectAll();
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  ExpectShows("42", 42);
  SelectAll();
  QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
  ExpectShows("", 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "42");
}

TEST_F(LevelBoxTest, EmptiedBoxStaysEmptyAndStepsUpToOne) {
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClick(box, Qt::Key_Backspace);
  ExpectShows("", 0);
  LeaveBox();
  ExpectShows("", 0);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Up);
  ExpectShows("1", 1);
}

TEST_F(LevelBoxTest, ArrowKeysStepFromTheValueReadThenLimit) {
  struct Case {
    QString start;
    Qt::Key key;
    QString shown;
  };
  // 99 stepped down gives 98, then 10; limiting first would give 9. Likewise -5 stepped up gives
  // -4, then 0, not 1.
  const Case cases[] = {
      {"10", Qt::Key_Up, "10"}, {"10", Qt::Key_Down, "9"},  {"0", Qt::Key_Down, "0"},
      {"99", Qt::Key_Up, "10"}, {"99", Qt::Key_Down, "10"}, {"-5", Qt::Key_Up, "0"},
      {"abc", Qt::Key_Up, "1"}, {"+3", Qt::Key_Down, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.toStdString());
    SelectAll();
    QGuiApplication::clipboard()->setText(c.start);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, c.key);
    ExpectShows(c.shown, c.shown.toInt());
  }
}

TEST_F(LevelBoxTest, ArrowButtonsStepByOne) {
  LevelBox* land = Level(kShipyards);
  const QPoint up(land->width() - 4, 4);
  const QPoint down(land->width() - 4, land->height() - 4);
  QTest::mouseClick(land, Qt::LeftButton, {}, up);
  EXPECT_EQ(land->Text(), "31");
  QTest::mouseClick(land, Qt::LeftButton, {}, down);
  QTest::mouseClick(land, Qt::LeftButton, {}, down);
  EXPECT_EQ(land->Text(), "29");
  EXPECT_EQ(Effect(kShipyards).Level, 29);
}

TEST(LevelBox, ProgramSetsLimitedDigitsAndAMaximumAloneChangesNothing) {
  LevelBox box;
  EXPECT_EQ(box.Text(), "0");
  box.SetMaximum(10);
  QSignalSpy changes(&box, &LevelBox::Changed);
  box.SetValue(45);
  EXPECT_EQ(box.Text(), "10");
  box.SetValue(-3);
  EXPECT_EQ(box.Text(), "0");
  box.SetValue(7);
  EXPECT_EQ(box.Text(), "7");
  // One for each SetValue: 0 to 10, 10 to 0, 0 to 7.
  EXPECT_EQ(changes.count(), 3);

  // Lowering the maximum leaves a 7 above it until something sets or limits the value.
  box.SetMaximum(5);
  EXPECT_EQ(box.Text(), "7");
  EXPECT_EQ(box.Value(), 7);
  EXPECT_EQ(changes.count(), 3);
}

}  // namespace
}  // namespace orvandel::testing
