// The window's controls against the stored form: names, places, texts, hints.
#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "core/effect_catalogue.h"
#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

// A string_view need not end in a zero byte, so its length is passed along. Latin-1 turns each
// byte into one character.
QString Text(std::string_view text) { return QString::fromLatin1(text.data(), text.size()); }

using LayoutTest = EditorTest;

TEST_F(LayoutTest, WindowIsAFixedSizeFormWithoutMaximise) {
  // Taken before Start, so that a form which changed the font of the whole application would be
  // noticed.
  const QFont applicationFont = QApplication::font();
  Start();
  // The form's font is its own: message boxes and dialogs keep the application's.
  EXPECT_EQ(QApplication::font(), applicationFont);
  EXPECT_NE(form->font(), applicationFont);
  EXPECT_EQ(form->objectName(), "Form1");
  EXPECT_EQ(form->windowTitle(), "Orvandel v1.2");
  EXPECT_EQ(form->size(), QSize(785, 306));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(form->font().pointSize(), 8);
  EXPECT_TRUE(form->toolTip().isEmpty());
}

TEST_F(LayoutTest, GroupBoxesStandInThreeColumns) {
  struct Group {
    const char* name;
    const char* caption;
    QRect geometry;
  };
  // Places are relative to the form. The columns begin at x 8, 256 and 504; the groups of the
  // right column are 265 wide, the others 233, and the row test tells the two layouts apart by
  // that width.
  const Group groups[] = {
      {"GroupBox3", "Trade", {8, 9, 233, 120}},
      {"GroupBox1", "Manufactories", {8, 141, 233, 144}},
      {"GroupBox2", "Province officials", {256, 9, 233, 96}},
      {"GroupBox4", "Other improvements", {256, 116, 233, 173}},
      {"GroupBox6", "Land army effects", {504, 9, 265, 97}},
      {"GroupBox5", "Naval effects", {504, 116, 265, 145}},
  };
  Start();
  // The search covers the whole widget tree, so a group box beyond the six listed fails here even
  // though the loop would not look for it.
  EXPECT_EQ(form->findChildren<QGroupBox*>().size(), 6);
  for (const Group& expected : groups) {
    SCOPED_TRACE(expected.name);
    const auto* group = Control<QGroupBox>(expected.name);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->parentWidget(), form.get());
    EXPECT_EQ(group->title(), expected.caption);
    EXPECT_EQ(group->geometry(), expected.geometry);
    EXPECT_EQ(group->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(group->toolTip().isEmpty());
  }
}

TEST_F(LayoutTest, EveryRowHasItsLabelFieldBoxAndLevelBoxInPlace) {
  Start();
  EXPECT_EQ(form->findChildren<QComboBox*>().size(), 26);
  EXPECT_EQ(form->findChildren<LevelBox*>().size(), 26);
  for (const EffectRecord& effect : EffectCatalogue::Records()) {
    // The trace and the lookups below take data() as a C string, so the catalogue's names must end
    // in a zero byte.
    SCOPED_TRACE(effect.settingsKey.data());
    const auto* group = Control<QGroupBox>(effect.groupBox.data());
    const auto* label = Control<QLabel>(effect.labelControl.data());
    const auto* fieldBox = Control<QComboBox>(effect.fieldBox.data());
    const auto* levelBox = Control<LevelBox>(effect.levelBox.data());
    // Ends the test here if a control is missing, because the checks below dereference all four
    // pointers.
    ASSERT_TRUE(group && label && fieldBox && levelBox);
    EXPECT_EQ(label->parentWidget(), group);
    EXPECT_EQ(fieldBox->parentWidget(), group);
    EXPECT_EQ(levelBox->parentWidget(), group);

    const bool wide = group->width() == 265;
    // Rows count from 1 and stand 24 pixels apart: row 1 has its boxes at 16, row 3 at 64 with its
    // label at 68.
    const int top = 16 + 24 * (effect.row - 1);
    EXPECT_EQ(label->text(), Text(effect.label));
    EXPECT_EQ(label->pos(), QPoint(16, top + 4));
    EXPECT_TRUE(label->toolTip().isEmpty());
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    // The one label that wraps: its 26 pixels are two lines of the 13 that the other labels have.
    if (effect.labelControl == "Label13") {
      EXPECT_EQ(label->size(), QSize(85, 26));
      EXPECT_TRUE(label->wordWrap());
      EXPECT_LE(label->heightForWidth(85), 26) << "the label needs a third line";
    } else {
      EXPECT_EQ(label->height(), 13);
      // The width must equal the size hint exactly, so a change of font or text that alters the
      // hint fails here unless the label follows it.
      EXPECT_EQ(label->width(), label->sizeHint().width()) << "label cut or padded";
      EXPECT_LE(label->fontMetrics().height(), 13);
    }
    // QRect::right() is the last pixel inside, x + width - 1. Label13 ends at 16 + 85 - 1 = 100,
    // short of the field boxes at 112 or 144.
    EXPECT_LT(label->geometry().right(), fieldBox->x()) << "label runs into its field box";

    EXPECT_EQ(fieldBox->geometry(), QRect(wide ? 144 : 112, top, 57, 22));
    EXPECT_FALSE(fieldBox->isEditable());
    EXPECT_EQ(fieldBox->count(), 4);
    for (int i = 0; i < fieldBox->count(); ++i) {
      EXPECT_EQ(fieldBox->itemText(i), (QStringList{"land", "naval", "infra", "trade"}[i]));
    }
    EXPECT_EQ(fieldBox->toolTip(), "Research field");
    EXPECT_EQ(fieldBox->accessibleName(), Text(effect.label) + " research field");
    EXPECT_EQ(fieldBox->font().pointSize(), 8);

    // In both layouts 7 pixels part the boxes (112 + 57 = 169 to 176, 144 + 57 = 201 to 208) and
    // 16 remain to the group's right edge (217 of 233, 249 of 265).
    EXPECT_EQ(levelBox->geometry(), QRect(wide ? 208 : 176, top, 41, 22));
    EXPECT_EQ(levelBox->toolTip(), "Technology level");
    EXPECT_EQ(levelBox->accessibleName(), Text(effect.label) + " technology level");
  }
}

TEST_F(LayoutTest, FieldBoxListsOpenInTheFieldBoxFont) {
  Start();
  for (int k = 0; k < kEffectCount; ++k) {
    SCOPED_TRACE(k);
    // The list is made on first use; it must still take the box's own font.
    EXPECT_EQ(Field(k)->view()->font(), Field(k)->font());
    EXPECT_EQ(Field(k)->view()->font().pointSize(), 8);
  }
}

TEST_F(LayoutTest, ButtonsStandUnderTheRightColumnWithoutADefault) {
  struct Button {
    const char* name;
    const char* caption;
    QRect geometry;
    const char* hint;
  };
  // The buttons span the right column exactly, from 504 to 688 + 81 = 769, with 7 pixels between
  // neighbours.
  const Button buttons[] = {
      {"Button3", "&Load settings", {504, 272, 89, 25}, "Load settings from KSR file"},
      {"Button5", "&Apply settings", {600, 272, 81, 25}, "Apply settings to EU2.exe"},
      {"Button4", "&Close", {688, 272, 81, 25}, "Discard changes and close"},
  };
  Start();
  EXPECT_EQ(form->findChildren<QPushButton*>().size(), 3);
  for (const Button& expected : buttons) {
    SCOPED_TRACE(expected.name);
    const auto* button = Control<QPushButton>(expected.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), form.get());
    EXPECT_EQ(button->text(), expected.caption);
    EXPECT_EQ(button->geometry(), expected.geometry);
    EXPECT_EQ(button->toolTip(), expected.hint);
    // With neither property set, Enter in a field or level box has no button to fall to, which the
    // keyboard test relies on.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    // The measured text still holds the mnemonic's "&", which is not drawn, so the check asks for
    // slightly more room than the caption takes.
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
        << "caption clipped";
  }
}

TEST_F(LayoutTest, BoxesShowZeroAndNoFieldBeforeTheFirstFill) {
  // Only constructed, not started, so the boxes show what the constructor alone gives them. An
  // index of -1 means that no entry is selected.
  Editor unfilled(game.path(), {}, &recorder);
  for (int k = 0; k < kEffectCount; ++k) {
    EXPECT_EQ(unfilled.FieldBox(k)->currentIndex(), -1);
    EXPECT_EQ(unfilled.LevelBoxOf(k)->Text(), "0");
  }
}

}  // namespace
}  // namespace orvandel::testing
