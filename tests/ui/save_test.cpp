// "Save settings…": the save dialog, what is written, and the round trips
// through "&Load settings" and orvandel-cli apply.
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

// What the save dialog was when it opened.
struct SaveDialogSeen {
  QString name;
  QString title;
  QStringList filters;
  QString suffix;
  QString directory;
  QFileDialog::AcceptMode acceptMode{};
  bool confirmsOverwrite = false;
};

class SaveTest : public EditorTest {
 protected:
  // Answers the save dialog with `name`, as typed by a user, and any question
  // the dialog asks about replacing a file with "Yes".
  void AnswerSaveDialog(const QString& name, std::function<void(QFileDialog*)> before = {}) {
    modalWatch.disconnect();
    modalWatch.setInterval(10);
    QObject::connect(&modalWatch, &QTimer::timeout, [this, name, before] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        ++questions;
        box->button(QMessageBox::Yes)->click();
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog || dialog->property("answered").toBool()) return;
      dialog->setProperty("answered", true);
      answered = true;
      seen = {dialog->objectName(),
              dialog->windowTitle(),
              dialog->nameFilters(),
              dialog->defaultSuffix(),
              dialog->directory().absolutePath(),
              dialog->acceptMode(),
              !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
      if (before) before(dialog);
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
      // Queued: a question the dialog asks comes while this watch is free.
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    modalWatch.start();
  }
  // Ctrl+S on the control with the focus; returns once the dialog is done.
  void PressCtrlS() {
    answered = false;
    // A closed dialog leaves the window active on a desktop; offscreen it
    // may not be.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return answered && !QApplication::activeModalWidget(); }));
  }

  SaveDialogSeen seen;
  bool answered = false;
  int questions = 0;  // asked by the dialog, answered with "Yes"
};

TEST_F(SaveTest, SavesWhatAnApplyWouldWriteAndBothLoadAndTheCliReadItBack) {
  Start(WithSite(RealisticPlan(), kMerchants, kInfra, 7));
  QTest::keyClick(Field(kMerchants), Qt::Key_N);  // naval, level 0
  Level(kMerchants)->setFocus();
  QTest::keyClick(Level(kMerchants), Qt::Key_A, Qt::ControlModifier);
  // Above naval's 60: an apply, taking the focus off the box, writes 60.
  QTest::keyClicks(Level(kMerchants), "75");
  QTest::keyClick(Field(kTradingPosts), Qt::Key_I);  // infra, level 0

  AnswerSaveDialog("campaign");
  PressCtrlS();
  EXPECT_EQ(seen.name, "SaveDialog1");
  EXPECT_EQ(seen.title, "Save settings");
  EXPECT_EQ(seen.filters, QStringList{"KSR files (*.ksr)"});
  EXPECT_EQ(seen.suffix, "ksr");
  EXPECT_EQ(seen.directory, QDir(game.path()).absolutePath());
  EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
  EXPECT_TRUE(seen.confirmsOverwrite);
  EXPECT_EQ(questions, 0);
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_TRUE(form->isVisible());
  const QString saved = Path("campaign.ksr");
  const QByteArray text = ReadFile(saved);
  EXPECT_TRUE(text.startsWith("Research requirements of EU2.exe, saved by orvandel\r\n"));
  EXPECT_TRUE(text.contains("\r\nAllowMerchants;naval;60\r\n"));
  EXPECT_TRUE(text.contains("\r\nAllowTradingPosts;infra;0\r\n"));
  const auto savedEffects = form->State().Effects;

  // Through "&Load settings": edits made since are undone, nothing else moves.
  QTest::keyClick(Field(kShipyards), Qt::Key_T);
  QTest::keyClick(Field(kMerchants), Qt::Key_L);
  QString openName, openTitle;
  QStringList openFilters;
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
    // The open dialog is set up as it always was.
    openName = dialog->objectName();
    openTitle = dialog->windowTitle();
    openFilters = dialog->nameFilters();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(saved);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
  EXPECT_EQ(openName, "OpenDialog1");
  EXPECT_EQ(openTitle, "Open");
  EXPECT_EQ(openFilters, QStringList{"KSR files (*.ksr)"});
  EXPECT_EQ(form->State().Effects, savedEffects);
  EXPECT_EQ(Level(kMerchants)->Text(), "60");

  // Through orvandel-cli apply on a copy of the game: the same bytes as the
  // window's own apply.
  const QTemporaryDir copy;
  ASSERT_TRUE(WriteFile(copy.path() + "/EU2.exe", original));
  QProcess cli;
  cli.start(ORVANDEL_CLI, {"apply", "-g", copy.path(), saved});
  ASSERT_TRUE(cli.waitForFinished(60'000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  QTest::mouseClick(Control<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_EQ(recorder.messages, QStringList{"Information: EU2.exe modified succesfuly!"});
  EXPECT_EQ(ReadFile(Path("EU2.exe")), ReadFile(copy.path() + "/EU2.exe"));
  EXPECT_NE(ReadFile(Path("EU2.exe")), original);
}

TEST_F(SaveTest, AnExistingFileIsReplacedWholeAfterTheDialogAsks) {
  Start();
  const QString path = Path("old.ksr");
  ASSERT_TRUE(WriteFile(path, QByteArray(5000, 'x')));
  AnswerSaveDialog(path);
  PressCtrlS();
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_TRUE(ReadFile(path).startsWith("Research requirements of EU2.exe"));
  EXPECT_LT(ReadFile(path).size(), 5000);
}

TEST_F(SaveTest, TheGamesNamesAreRefusedInTheDialogBeforeAnyQuestionAndItStaysOpen) {
  Start();
  struct Case {
    QString typed;
    const char* kind;
  };
  const Case cases[] = {
      {"EU2.exe", "the game executable"},       {"eu2.EXE", "the game executable"},
      {Path("EU2.exe"), "the game executable"}, {"EU2.backup.exe", "the game's backup"},
      {"eu2.BACKUP.exe", "the game's backup"},
  };
  // Each name is typed in turn into the one dialog, which is then cancelled.
  bool dialogDone = false;
  int asked = 0;  // questions the dialog asked, answered "No"
  QStringList stillOpen;
  QTimer answerNo;
  answerNo.setInterval(10);
  QObject::connect(&answerNo, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++asked;
      box->button(QMessageBox::No)->click();
    }
  });
  answerNo.start();
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
    for (const Case& c : cases) {
      // A name typed afresh: the file a name typed before picked in the list
      // would otherwise stay picked where the field has no focus (Windows).
      dialog->findChild<QAbstractItemView*>("listView")->selectionModel()->clear();
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
      QMetaObject::invokeMethod(dialog, "accept");
      if (dialog->isVisible() && QApplication::activeModalWidget() == dialog) stillOpen << c.typed;
    }
    dialog->reject();
    dialogDone = true;
  });
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return dialogDone && !QApplication::activeModalWidget(); }));

  EXPECT_EQ(asked, 0);
  ASSERT_EQ(recorder.messages.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.typed.toStdString());
    EXPECT_TRUE(stillOpen.contains(c.typed));
    const QString& message = recorder.messages[static_cast<qsizetype>(i)];
    EXPECT_TRUE(message.startsWith("Error: Settings are not saved as \"")) << message.toStdString();
    EXPECT_TRUE(message.contains(QString("\": that name is ") + c.kind + " \""))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(". Choose another name.")) << message.toStdString();
  }
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
  EXPECT_EQ(ReadFile(Path("EU2.backup.exe")), original);
  EXPECT_EQ(QDir(game.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  EXPECT_TRUE(form->isVisible());
}

// Without a reporter of its own, the window shows the refusal in a box over
// the dialog, which stays open for another name.
TEST_F(SaveTest, TheRefusalBoxStandsOverTheDialog) {
  ASSERT_TRUE(WriteFile(Path("EU2.exe"), original = BuildImage(RealisticPlan())));
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), original));
  form = std::make_unique<Editor>(game.path(), QString());
  form->show();
  ASSERT_TRUE(WaitFor([this] { return form->State().Started; }));

  bool dialogDone = false;
  QWidget* shownDialog = nullptr;
  QString boxText;
  bool boxOverDialog = false;
  bool openAfterBox = false;
  QTimer answerBox;
  answerBox.setInterval(10);
  QObject::connect(&answerBox, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !shownDialog) return;
    boxText = box->text();
    boxOverDialog = box->parentWidget() == shownDialog;
    box->button(QMessageBox::Ok)->click();
  });
  answerBox.start();
  WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
    shownDialog = dialog;
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("EU2.exe");
    QMetaObject::invokeMethod(dialog, "accept");
    openAfterBox = dialog->isVisible();
    dialog->reject();
    shownDialog = nullptr;
    dialogDone = true;
  });
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return dialogDone && !QApplication::activeModalWidget(); }));
  EXPECT_TRUE(boxOverDialog);
  EXPECT_TRUE(boxText.startsWith("Settings are not saved as ")) << boxText.toStdString();
  EXPECT_TRUE(openAfterBox);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

TEST_F(SaveTest, AFailedSaveShowsThePathAndTheReasonAndLeavesTheWindowAsItWas) {
  Start();
  QTest::keyClick(Field(kMerchants), Qt::Key_T);
  const auto before = form->State().Effects;
  const QString path = Path("taken.ksr");
  // The name becomes a folder once chosen, and a folder cannot be replaced.
  AnswerSaveDialog(path, [path](QFileDialog* dialog) {
    QObject::connect(dialog, &QFileDialog::fileSelected, [path] { QDir().mkdir(path); });
  });
  PressCtrlS();
  ASSERT_EQ(recorder.messages.size(), 1);
  const QString prefix =
      "Error: Cannot save the settings to \"" + QDir::toNativeSeparators(path) + "\": ";
  EXPECT_TRUE(recorder.messages.front().startsWith(prefix))
      << recorder.messages.front().toStdString();
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(form->State().Effects, before);
  EXPECT_EQ(Field(kMerchants)->currentText(), "trade");
  EXPECT_TRUE(form->isVisible());
}

// The reason goes under the text as well, with the true path.
TEST_F(SaveTest, AFailedSaveTellsThePathAndTheReasonBehindItsText) {
  Start();
  const QString path = Path("Taken.ksr");
  AnswerSaveDialog(path, [path](QFileDialog* dialog) {
    QObject::connect(dialog, &QFileDialog::fileSelected, [path] { QDir().mkdir(path); });
  });
  PressCtrlS();
  ASSERT_EQ(recorder.details.size(), 1);
  EXPECT_TRUE(
      recorder.details.front().startsWith("File: " + QDir::toNativeSeparators(path) + "\nReason: "))
      << recorder.details.front().toStdString();
  EXPECT_GT(recorder.details.front().size(), ("File: " + path + "\nReason: ").size());
}

}  // namespace
}  // namespace orvandel::testing
