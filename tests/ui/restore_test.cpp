// "Restore the original game…" and the marks on rows that differ from the
// original game the backup keeps.
#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "editor_fixture.h"
#include "form_menu.h"

namespace orvandel::testing {
namespace {

const QString kRestore = "&Restore the original game…";

// The contrast of two colours as the accessibility guidelines measure it.
double Contrast(const QColor& first, const QColor& second) {
  const auto luminance = [](const QColor& colour) {
    const auto linear = [](double c) {
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
  };
  const double a = luminance(first.toRgb());
  const double b = luminance(second.toRgb());
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A dark palette as a desktop sets one: its link blue reads at about 3:1 on
// its window.
QPalette DarkPalette() {
  QPalette dark(QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Base, QColor(42, 42, 42));
  dark.setColor(QPalette::Link, QColor(42, 130, 218));
  return dark;
}

// The application's palette for a scope, as a desktop's theme changes it.
class ApplicationPalette {
 public:
  explicit ApplicationPalette(const QPalette& palette) { QApplication::setPalette(palette); }
  ~ApplicationPalette() { QApplication::setPalette(before_); }
  ApplicationPalette(const ApplicationPalette&) = delete;
  ApplicationPalette& operator=(const ApplicationPalette&) = delete;

 private:
  const QPalette before_ = QApplication::palette();
};

// The backup holds the original game: Merchants infra 7, Shipyards land 0.
// The game was changed since: Merchants naval 12.
class RestoreTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    originalPlan = WithSite(WithSite(RealisticPlan(), kMerchants, kInfra, 7), kShipyards, kLand, 0);
    backup = BuildImage(originalPlan);
    Start(WithSite(originalPlan, kMerchants, kNaval, 12));
  }

  // The rows marked, by effect, each with its label's tooltip.
  QMap<int, QString> Marks() const {
    QMap<int, QString> marks;
    for (int k = 0; k < kEffectCount; ++k) {
      const QLabel* label = form->LabelOf(k);
      const bool linkColour = label->foregroundRole() == QPalette::Link;
      EXPECT_EQ(linkColour, !label->toolTip().isEmpty()) << "effect " << k;
      if (linkColour) marks[k] = label->toolTip();
    }
    return marks;
  }
  // Answers the restore's question with `yes`, recording its texts.
  void AnswerQuestion(bool yes) {
    WhenModalOpens<QMessageBox>([this, yes](QMessageBox* box) {
      asked = true;
      question = box->windowTitle() + "|" + box->text();
      defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
  }
  void ChooseRestore() {
    const MenuSeen seen = RightClick(form->LabelOf(kArtillery), kRestore);
    ASSERT_TRUE(seen.enabled.contains(kRestore));
    ASSERT_TRUE(QTest::qWaitFor([this] { return asked && !QApplication::activeModalWidget(); }));
  }

  ImagePlan originalPlan;
  QString question;
  QString defaultButton;
  QStringList buttons;
  bool asked = false;
};

TEST_F(RestoreTest, MarksFollowEditsAndLoadsAndChangeNoBoxOrPlace) {
  const QRect merchantsLabel = form->LabelOf(kMerchants)->geometry();
  EXPECT_EQ(Marks(), (QMap<int, QString>{{kMerchants, "Original game: infra 7"}}));
  EXPECT_EQ(Field(kMerchants)->toolTip(), "Research field");
  EXPECT_EQ(Level(kMerchants)->toolTip(), "Technology level");

  // Back to the original's setting by hand: the mark goes.
  QTest::keyClick(Field(kMerchants), Qt::Key_I);
  Level(kMerchants)->setFocus();
  QTest::keyClick(Level(kMerchants), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Level(kMerchants), "7");
  EXPECT_EQ(Marks(), (QMap<int, QString>{}));
  QTest::keyClick(Level(kShipyards), Qt::Key_Up);
  EXPECT_EQ(Marks(), (QMap<int, QString>{{kShipyards, "Original game: land 0"}}));

  // A loaded file: the marks follow the refill.
  ASSERT_TRUE(WriteFile(Path("x.ksr"), "x\r\nAllowShipyard;land;0\r\nAllowMerchants;trade;9\r\n"));
  WhenModalOpens<QFileDialog>([this](QFileDialog* dialog) {
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(Path("x.ksr"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
  EXPECT_EQ(Marks(), (QMap<int, QString>{{kMerchants, "Original game: infra 7"}}));
  EXPECT_EQ(Field(kMerchants)->currentText(), "trade");
  EXPECT_EQ(Level(kMerchants)->Text(), "9");
  EXPECT_EQ(form->LabelOf(kMerchants)->geometry(), merchantsLabel);
  EXPECT_EQ(form->LabelOf(kMerchants)->text(), "Merchants");
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(RestoreTest, MarksReadWellOnLightAndDarkPalettesAndAreUnderlined) {
  // Each label's font as it is made (some labels' fonts are fitted to them).
  std::array<QFont, kEffectCount> plainFonts;
  for (int k = 0; k < kEffectCount; ++k) {
    plainFonts[k] = form->LabelOf(k)->font();
    plainFonts[k].setUnderline(false);
  }
  // Every label as the palette shows it: the marked ones underlined in a
  // colour that reads well, the others as plain text.
  const auto expectMarks = [&](const QSet<int>& marked) {
    const QPalette window = form->palette();
    const double linkContrast =
        Contrast(window.color(QPalette::Link), window.color(QPalette::Window));
    for (int k = 0; k < kEffectCount; ++k) {
      SCOPED_TRACE(k);
      const QLabel* label = form->LabelOf(k);
      const QColor foreground = label->palette().color(label->foregroundRole());
      const double contrast = Contrast(foreground, label->palette().color(label->backgroundRole()));
      QFont font = label->font();
      EXPECT_EQ(font.underline(), marked.contains(k));
      font.setUnderline(false);
      EXPECT_EQ(font, plainFonts[k]);
      if (!marked.contains(k)) {
        EXPECT_EQ(foreground, window.color(QPalette::WindowText));
        continue;
      }
      EXPECT_NE(foreground, window.color(QPalette::WindowText));
      EXPECT_GE(contrast, 4.5);
      if (linkContrast >= 4.5) {
        EXPECT_EQ(foreground, window.color(QPalette::Link));
      } else {
        // The link's hue, only as much lighter or darker as it needs.
        EXPECT_LT(contrast, 4.7);
        EXPECT_NEAR(foreground.hslHue(), window.color(QPalette::Link).hslHue(), 3);
      }
    }
  };
  // A new palette reaches the window through a posted event.
  const auto windowColour = [this] { return form->palette().color(QPalette::Window); };
  const QColor light = windowColour();
  const QRect merchantsLabel = form->LabelOf(kMerchants)->geometry();
  expectMarks({kMerchants});
  {
    const ApplicationPalette dark(DarkPalette());
    ASSERT_TRUE(WaitFor([&] { return windowColour() == QColor(53, 53, 53); }));
    ASSERT_LT(
        Contrast(form->palette().color(QPalette::Link), form->palette().color(QPalette::Window)),
        4.5);
    expectMarks({kMerchants});
    QTest::keyClick(Level(kShipyards), Qt::Key_Up);
    expectMarks({kMerchants, kShipyards});
  }
  ASSERT_TRUE(WaitFor([&] { return windowColour() == light; }));
  expectMarks({kMerchants, kShipyards});
  EXPECT_EQ(form->LabelOf(kMerchants)->geometry(), merchantsLabel);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(RestoreTest, AMarkedRowsBoxesCarryTheOriginalSettingForScreenReadersAndShiftF1) {
  const QString text = "Original game: infra 7";
  // Shift+F1 on each box with the focus: Qt shows a box's What's This in a
  // popup of its own, where the box has one.
  const auto shiftF1Shows = [](QWidget* box) {
    box->setFocus();
    // The key goes where the keyboard's focus is: a level box's own text.
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    EXPECT_TRUE(focus == box || focus->parentWidget() == box);
    QTest::keyClick(focus, Qt::Key_F1, Qt::ShiftModifier);
    QWidget* popup = QApplication::activePopupWidget();
    const bool shown = popup && QByteArray(popup->metaObject()->className()) == "QWhatsThat";
    if (popup) popup->close();
    return shown;
  };
  struct Case {
    const char* what;
    QWidget* box;
    QString hint;
    QString original;  // its description and What's This
  };
  const Case cases[] = {
      {"a marked field box", Field(kMerchants), "Research field", text},
      {"a marked level box", Level(kMerchants), "Technology level", text},
      {"an unmarked field box", Field(kShipyards), "Research field", {}},
      {"an unmarked level box", Level(kShipyards), "Technology level", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.box->toolTip(), c.hint);
    EXPECT_EQ(c.box->whatsThis(), c.original);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(c.box);
    ASSERT_NE(read, nullptr);
    // Without a description of its own, a control is described by its hint.
    EXPECT_EQ(read->text(QAccessible::Description), c.original.isEmpty() ? c.hint : c.original);
    EXPECT_EQ(shiftF1Shows(c.box), !c.original.isEmpty());
  }
  EXPECT_EQ(form->LabelOf(kMerchants)->toolTip(), text);

  // The row back at the original's setting: nothing left to tell.
  QTest::keyClick(Field(kMerchants), Qt::Key_I);
  QTest::keyClick(Level(kMerchants), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Level(kMerchants), "7");
  for (QWidget* box :
       {static_cast<QWidget*>(Field(kMerchants)), static_cast<QWidget*>(Level(kMerchants))}) {
    EXPECT_EQ(box->accessibleDescription(), QString());
    EXPECT_FALSE(shiftF1Shows(box));
  }
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(RestoreTest, AnsweredNoChangesNothing) {
  AnswerQuestion(false);
  ChooseRestore();
  EXPECT_EQ(question,
            "Restore the original game|EU2.exe gets back the original bytes kept in "
            "EU2.backup.exe, and the changes made to it are lost.\n\nRestore the original game?");
  EXPECT_EQ(buttons.size(), 2);
  EXPECT_TRUE(buttons.contains("Yes") && buttons.contains("No"));
  EXPECT_EQ(defaultButton.remove('&'), "No");
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(Field(kMerchants)->currentText(), "naval");
  EXPECT_EQ(Marks().size(), 1);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(RestoreTest, AnsweredYesPutsTheOriginalBackAndALaterApplyWritesOverIt) {
  QTest::keyClick(Field(kShipyards), Qt::Key_T);  // an edit the restore's refill replaces
  AnswerQuestion(true);
  ChooseRestore();
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), *backup);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), *backup);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Field(kMerchants)->currentText(), "infra");
  EXPECT_EQ(Level(kMerchants)->Text(), "7");
  EXPECT_EQ(Field(kShipyards)->currentText(), "land");
  EXPECT_EQ(Marks(), (QMap<int, QString>{}));
  EXPECT_FALSE(form->actions().at(2)->isEnabled());

  // The apply's check for changes made meanwhile compares with the restored bytes.
  QTest::keyClick(Field(kMerchants), Qt::Key_T);
  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_EQ(recorder.messages, QStringList{"Information: EU2.exe modified succesfuly!"});
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(originalPlan, kMerchants, kTrade, 0)));
}

TEST_F(RestoreTest, ABackupThatStopsBeingACopyIsRefusedWithItsReason) {
  QByteArray changed = *backup;
  changed[100] = static_cast<char>(changed[100] ^ 1);
  // Changed while the question is up, after the menu offered the restore.
  WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
    asked = true;
    ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), changed));
    box->button(QMessageBox::Yes)->click();
  });
  ChooseRestore();
  EXPECT_EQ(recorder.messages,
            QStringList{"Error: EU2.exe was not restored and is unchanged: \"" +
                        QDir::toNativeSeparators(Path("EU2.backup.exe")) + "\" is no copy of \"" +
                        QDir::toNativeSeparators(Path("EU2.exe")) +
                        "\": 1 byte differs outside the check sites"});
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(Field(kMerchants)->currentText(), "naval");
  EXPECT_TRUE(form->isVisible());

  // Now no copy of this game: neither marks nor a restore.
  EXPECT_EQ(Marks(), (QMap<int, QString>{}));
  const MenuSeen seen = RightClick(form->LabelOf(kArtillery));
  EXPECT_EQ(seen.enabled, (QStringList{"&Save settings…", "&Back up this game…"}));
  form->actions().at(2)->trigger();
  QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(recorder.messages.size(), 1);
}

}  // namespace
}  // namespace orvandel::testing
