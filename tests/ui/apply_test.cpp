// "&Apply settings", the start-up's end of the program, the silent run inside
// the window, and the real modal message boxes.
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

using ApplyTest = EditorTest;

TEST_F(ApplyTest, SuccessWritesTheEditedSettingsAndCloses) {
  Start(WithSite(RealisticPlan(), kMerchants, kLand, 20), "-S");
  QTest::keyClick(Field(kMerchants), Qt::Key_T);  // trade, level 0
  Level(kMerchants)->setFocus();
  QTest::keyClick(Level(kMerchants), Qt::Key_Up);
  QTest::keyClick(Level(kMerchants), Qt::Key_Up);

  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(recorder.messages, QStringList{"Information: EU2.exe modified succesfuly!"});
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(plan, kMerchants, kTrade, 2)));
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
}

TEST_F(ApplyTest, FailedWriteShowsBothMessagesKeepsTheWindowAndTheFile) {
  Start(WithSite(RealisticPlan(), kMerchants, kLand, 20));
  QTest::keyClick(Field(kMerchants), Qt::Key_N);
  // Without its owner's write bit the file counts as read-only, also for root.
  // (Qt's "user" bits are the owner's too when the test runs as the owner;
  // Windows marks a file read-only only when no write bit is left.)
  const QString exe = Path("EU2.exe");
  const QFile::Permissions writable = QFile::permissions(exe);
  ASSERT_TRUE(QFile::setPermissions(exe, writable & ~(QFile::WriteOwner | QFile::WriteUser |
                                                      QFile::WriteGroup | QFile::WriteOther)));

  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  const QString shown = ShownPath(game.path() + "/eu2.exe");
  EXPECT_EQ(recorder.messages, (QStringList{"Error: Cannot create file \"" + shown + "\" on disk !",
                                            "Error: EU2.exe write error!"}));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ReadFile(exe), original);
  EXPECT_EQ(Field(kMerchants)->currentText(), "naval");

  // Pressing again once the file can be written writes the same settings.
  ASSERT_TRUE(QFile::setPermissions(exe, writable));
  recorder.messages.clear();
  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ReadFile(exe), BuildImage(WithSite(plan, kMerchants, kNaval, 0)));
}

TEST_F(ApplyTest, AFailedApplyTellsTheReasonAndWhatHelpsBehindTheFormsTexts) {
  Start(WithSite(RealisticPlan(), kMerchants, kLand, 20));
  const QString exe = Path("EU2.exe");
  ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ReadUser));
  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner));

  const QString shown = ShownPath(game.path() + "/eu2.exe");
  EXPECT_EQ(recorder.messages, (QStringList{"Error: Cannot create file \"" + shown + "\" on disk !",
                                            "Error: EU2.exe write error!"}));
  const QString file = "File: " + QDir::toNativeSeparators(exe);
  EXPECT_EQ(recorder.details,
            (QStringList{file + "\nReason: Permission denied (the file is read-only)\nThe file is "
                                "marked read-only: clear that mark in its properties, then try "
                                "again.",
                         file}));
}

// Refused applies write nothing and keep the window open with its settings:
// a field the image's layout cannot be told for, and a file changed since
// start-up by another program.
TEST_F(ApplyTest, RefusedAppliesKeepTheWindowAndTheFile) {
  Start(ImagePlan{});  // every site on land, the backup too
  QTest::keyClick(Field(kMerchants), Qt::Key_N);
  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_EQ(recorder.messages,
            QStringList{"Error: EU2.exe does not show which field-offset layout it uses: every "
                        "check site tests land. Only land can be written safely, so nothing was "
                        "written."});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);

  QTest::keyClick(Field(kMerchants), Qt::Key_Up);  // back to land
  ASSERT_EQ(Effect(kMerchants).Field, kLand);
  QByteArray changed = original;
  changed[0] = static_cast<char>(~changed[0]);
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), changed));
  recorder.messages.clear();
  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_EQ(recorder.messages,
            QStringList{"Error: EU2.exe was changed by another program after this one read it, "
                        "so nothing was written. Start the program again to see the new "
                        "settings."});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), changed);
}

TEST_F(ApplyTest, CloseWritesNothing) {
  Start();
  QTest::keyClick(Field(kMerchants), Qt::Key_L);
  QTest::mouseClick(Control<QPushButton>("Button4"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(ApplyTest, SilentSwitchWithoutDefaultKsrWritesTheFilledSettingsAndCloses) {
  QTemporaryDir elsewhere;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  Start(WithSite(RealisticPlan(), kArtillery, kLand, 75), "-s");
  QDir::setCurrent(previous);

  EXPECT_EQ(recorder.messages, QStringList{"Error: File default.ksr not found"});
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(plan, kArtillery, kLand, 60)));
}

class MessageBoxTest : public EditorTest {
 protected:
  struct Shown {
    QString title;
    QString text;
    QMessageBox::Icon icon{};
    QList<QAbstractButton*> buttons;
    bool centred = false;
    QString details;
  };

  // Starts a window that shows real message boxes; each one is read and OK'd.
  void StartShowingBoxes(const QString& folder = {}) {
    form = std::make_unique<Editor>(folder.isEmpty() ? game.path() : folder, QString());
    AnswerNextBox();
    form->show();
    ASSERT_TRUE(WaitFor([this] { return form->State().Started && !boxOpen; }));
  }
  void AnswerNextBox() {
    boxOpen = true;
    WhenModalOpens<QMessageBox>([this](QMessageBox* box) {
      const QPoint middle = box->screen()->geometry().center();
      shown << Shown{box->windowTitle(),
                     box->text(),
                     box->icon(),
                     box->buttons(),
                     (box->frameGeometry().center() - middle).manhattanLength() <= 2,
                     box->informativeText()};
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      boxOpen = false;
    });
  }

  QList<Shown> shown;
  bool boxOpen = false;
};

TEST_F(MessageBoxTest, StartUpFailureShowsAnErrorBoxAndEndsTheProgram) {
  StartShowingBoxes();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].title, "Error");
  EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
  const QString exe = ShownPath(game.path() + "/eu2.exe");
  EXPECT_EQ(shown[0].text, "File: \"" + exe + "\"does not exist!");
  EXPECT_EQ(shown[0].buttons.size(), 1);
  EXPECT_TRUE(shown[0].centred);
  EXPECT_TRUE(WaitFor([this] { return !form->isVisible(); }));
  EXPECT_FALSE(QFile::exists(Path("EU2.backup.exe")));
}

// The form's text names the file lower-cased, which on a system whose names
// keep their letter case may be no file at all: the box tells the true path
// and the reason under that text, and keeps its one button.
TEST_F(MessageBoxTest, AFailureBoxTellsTheTruePathAndTheReasonUnderTheFormsText) {
  const QString folder = Path("Game Dir");
  ASSERT_TRUE(QDir().mkdir(folder));
  StartShowingBoxes(folder);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].text, "File: \"" + ShownPath(folder + "/eu2.exe") + "\"does not exist!");
  // The system's own reason, in its own words.
  const QString prefix = "File: " + QDir::toNativeSeparators(folder + "/EU2.exe") + "\nReason: ";
  EXPECT_TRUE(shown[0].details.startsWith(prefix) && shown[0].details.size() > prefix.size())
      << shown[0].details.toStdString();
  EXPECT_EQ(shown[0].buttons.size(), 1);
}

TEST_F(MessageBoxTest, FirstRunShowsTheBackupNoticeOnceThenTheFilledWindow) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), BuildImage(RealisticPlan())));
  StartShowingBoxes();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].title, "Information");
  EXPECT_EQ(shown[0].icon, QMessageBox::Information);
  EXPECT_EQ(shown[0].text, "Original EU2.exe is copied to EU2.backup.exe");
  EXPECT_TRUE(shown[0].centred);
  EXPECT_TRUE(QFile::exists(Path("EU2.backup.exe")));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Field(kMerchants)->currentIndex(), form->State().Effects[kMerchants].Field);

  // Showing the window again never runs the start-up a second time; a box that
  // appeared all the same would be answered and counted.
  AnswerNextBox();
  form->hide();
  form->show();
  form->StartUpOnFirstShow();
  QTest::qWait(50);
  EXPECT_EQ(shown.size(), 1);
  EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace orvandel::testing
