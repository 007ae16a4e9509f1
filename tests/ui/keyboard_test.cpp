// Focus, tab order and the keys that press buttons.
#include <QFileDialog>
#include <QPushButton>

#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

using KeyboardTest = EditorTest;

// A null widget counts as unfocused, so a control that was not found fails the expectation instead
// of crashing the test.
bool HasFocus(const QWidget* widget) { return widget && widget->hasFocus(); }

// Climbs from the focused widget to its nearest ancestor with an object name. Gives "(none)" when
// nothing has the focus or no widget on the way up is named.
QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  // A level box hands its focus on to the line edit inside it.
  while (focus && focus->objectName().isEmpty()) focus = focus->parentWidget();
  return focus ? focus->objectName() : QString("(none)");
}

TEST_F(KeyboardTest, FocusStartsOnMerchantsAndTabWalksGroupsFieldsThenLevels) {
  const QStringList order = {
      // Trade
      "ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7", "SpinEdit4", "SpinEdit5", "SpinEdit6",
      "SpinEdit7",
      // Manufactories
      "ComboBox16", "ComboBox17", "ComboBox18", "ComboBox19", "ComboBox25", "SpinEdit16",
      "SpinEdit17", "SpinEdit18", "SpinEdit19", "SpinEdit25",
      // Province officials
      "ComboBox1", "ComboBox2", "ComboBox3", "SpinEdit1", "SpinEdit2", "SpinEdit3",
      // Other improvements
      "ComboBox8", "ComboBox9", "ComboBox10", "ComboBox11", "ComboBox12", "ComboBox13", "SpinEdit8",
      "SpinEdit9", "SpinEdit10", "SpinEdit11", "SpinEdit12", "SpinEdit13",
      // Land army effects
      "ComboBox27", "ComboBox23", "ComboBox24", "SpinEdit27", "SpinEdit23", "SpinEdit24",
      // Naval effects
      "ComboBox22", "ComboBox14", "ComboBox15", "ComboBox20", "ComboBox21", "SpinEdit22",
      "SpinEdit14", "SpinEdit15", "SpinEdit20", "SpinEdit21",
      // Buttons
      "Button3", "Button5", "Button4"};
  Start();
  // The list begins with the focus as Start leaves it, then gains one name for each Tab: 55 names
  // in the order make 56 entries, the last of them showing where Tab goes from the final button.
  QStringList visited{FocusName()};
  for (int i = 0; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << FocusName();
  }
  EXPECT_EQ(visited, order + QStringList{"ComboBox4"});

  // Going backwards from ComboBox4 must cross the same wrap, to the last button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(FocusName(), "Button4");
}

TEST_F(KeyboardTest, AltCClosesFromALevelBox) {
  Start();
  Level(kShipyards)->setFocus();
  // The key goes to whichever widget holds the focus after setFocus, which may be a child of the
  // level box, as real typing would.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([this] { return !form->isVisible(); }));
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

TEST_F(KeyboardTest, AltAAppliesFromAFieldBox) {
  Start();
  // Start leaves the focus on ComboBox4, so no setFocus is needed to send the key from a field
  // box.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([this] { return !form->isVisible(); }));
  EXPECT_EQ(recorder.messages, QStringList{"Information: EU2.exe modified succesfuly!"});
}

TEST_F(KeyboardTest, AltLOpensTheDialogAndSpacePressesTheFocusedButton) {
  Start();
  int opened = 0;
  // The handler is set before the key press, so that it is there when the dialog opens, and is set
  // again for the second dialog. Both handlers raise the same counter.
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
    ++opened;
    dialog->reject();
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return opened == 1; }));

  auto* load = Control<QPushButton>("Button3");
  load->setFocus();
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
    ++opened;
    dialog->reject();
  });
  QTest::keyClick(load, Qt::Key_Space);
  EXPECT_TRUE(WaitFor([&] { return opened == 2; }));
  EXPECT_TRUE(form->isVisible());
}

TEST_F(KeyboardTest, EnterPressesOnlyTheFocusedButtonAndEscNothing) {
  Start();
  // The casts give both boxes the one type that a braced list in a range-for needs.
  for (QWidget* focused :
       {static_cast<QWidget*>(Field(kMerchants)), static_cast<QWidget*>(Level(kMerchants))}) {
    focused->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }
  QTest::keyClick(form.get(), Qt::Key_Escape);
  // Lets the event loop run, so that a close or a message put off until later would show before
  // the checks below.
  QTest::qWait(50);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(recorder.messages.isEmpty());

  auto* close = Control<QPushButton>("Button4");
  close->setFocus();
  ASSERT_TRUE(HasFocus(close));
  QTest::keyClick(close, Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

}  // namespace
}  // namespace orvandel::testing
