// "Restore the original game…" and the marks on rows that differ from the
// original game the backup keeps.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "editor_fixture.h"
#include "form_menu.h"

namespace orvandel::testing {
namespace {

const QString kRestore = "&Restore the original game…";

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
  EXPECT_EQ(seen.enabled, QStringList{"&Save settings…"});
  form->actions().at(2)->trigger();
  QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(recorder.messages.size(), 1);
}

}  // namespace
}  // namespace orvandel::testing
