// The window program finding its game: -g, an installed program's remembered
// game, the folder dialog of its first start and "Choose game folder…".
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSettings>

#include "editor_fixture.h"
#include "ui/window_program.h"

namespace orvandel::testing {
namespace {

// What a folder dialog showed when it opened.
struct DialogSeen {
  QString objectName;
  QString title;
  QFileDialog::FileMode mode;
  QString directory;
};

// The game folder of EditorTest with its EU2.exe and backup, a second game
// folder without a backup, a folder without a game, and the program's folder,
// which is no game folder. The user's settings are a file of the test's own.
class GameChoiceTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    plan = WithSite(RealisticPlan(), kMerchants, kInfra, 7);
    original = BuildImage(plan);
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
    ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), original));
    otherPlan = WithSite(RealisticPlan(), kMerchants, kNaval, 33);
    ASSERT_TRUE(WriteFile(Other("EU2.exe"), BuildImage(otherPlan)));
    previousCurrent = QDir::currentPath();
  }
  void TearDown() override { QDir::setCurrent(previousCurrent); }

  QString Other(const QString& name) const { return other.path() + "/" + name; }
  QString Remembered() const { return settings.value("GameFolder").toString(); }

  // Starts the window program from the program's folder, which is its
  // install folder when `installed`; true when it goes on with a window.
  bool StartProgram(const QStringList& arguments, bool installed) {
    program = std::make_unique<WindowProgram>(
        WindowStart{arguments, bin.path(), installed ? bin.path() : QString()}, settings,
        &recorder);
    if (!program->Start()) return false;
    EXPECT_TRUE(WaitFor([this] { return program->Form()->State().Started; }));
    return true;
  }
  Editor* Form() const { return program->Form(); }

  // Answers the folder dialogs in the order they open: a folder is typed and
  // chosen, an empty answer cancels. A dialog beyond the answers fails.
  void AnswerFolderDialogs(QStringList answers) {
    modalWatch.disconnect();
    modalWatch.setInterval(10);
    QObject::connect(&modalWatch, &QTimer::timeout, [this, answers]() mutable {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->property("answered").toBool()) return;
      dialog->setProperty("answered", true);
      dialogs.push_back({dialog->objectName(), dialog->windowTitle(), dialog->fileMode(),
                         dialog->directory().absolutePath()});
      if (answers.isEmpty()) ADD_FAILURE() << "a folder dialog no answer was meant for";
      const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
      if (answer.isEmpty()) {
        dialog->reject();
        return;
      }
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(answer);
      // The dialog's own accept, which the Choose button calls, checks the folder.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    modalWatch.start();
  }

  QTemporaryDir other;
  QTemporaryDir empty;
  QTemporaryDir bin;
  QTemporaryDir config;
  QSettings settings{config.path() + "/orvandel.conf", QSettings::IniFormat};
  ImagePlan otherPlan;
  QString previousCurrent;
  std::vector<DialogSeen> dialogs;
  std::unique_ptr<WindowProgram> program;
};

const QString kMissingIn = "Error: File: \"%1\"does not exist!";

TEST_F(GameChoiceTest, GameGivenWithGOpensThatGameWhereverTheProgramLies) {
  for (const QStringList& arguments :
       {QStringList{"-g", game.path()}, QStringList{"--game=" + Path("EU2.exe")},
        QStringList{"x", "--game", game.path() + "/"}}) {
    for (const bool installed : {false, true}) {
      SCOPED_TRACE((arguments.join(' ') + (installed ? " installed" : "")).toStdString());
      AnswerFolderDialogs({});
      ASSERT_TRUE(StartProgram(arguments, installed));
      EXPECT_EQ(Form()->State().ExeDir, game.path());
      EXPECT_TRUE(Form()->isVisible());
      EXPECT_EQ(Form()->FieldBox(kMerchants)->currentText(), "infra");
      EXPECT_TRUE(recorder.messages.isEmpty());
      EXPECT_TRUE(dialogs.empty());
      // A game given for one run is not kept.
      EXPECT_FALSE(settings.contains("GameFolder"));
      // Another game is offered only where the program keeps one.
      EXPECT_EQ(Form()->actions().size(), installed ? 4 : 3);
    }
  }
}

TEST_F(GameChoiceTest, SilentRunWritesTheGivenOrRememberedGameAndEnds) {
  ASSERT_TRUE(WriteFile(empty.path() + "/default.ksr", "x\r\nAllowMerchants;trade;9\r\n"));
  ASSERT_TRUE(QDir::setCurrent(empty.path()));
  struct Case {
    QStringList arguments;
    bool installed;
    QString remembered;
  };
  const Case cases[] = {
      {{"-s", "-g", game.path()}, false, {}},
      {{"-s", "-g", game.path()}, true, other.path()},
      {{"-s"}, true, game.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.arguments.join(' ') + (c.installed ? " installed" : "")).toStdString());
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
    if (!c.remembered.isEmpty()) settings.setValue("GameFolder", c.remembered);
    AnswerFolderDialogs({});
    ASSERT_TRUE(StartProgram(c.arguments, c.installed));
    EXPECT_TRUE(WaitFor([this] { return !Form()->isVisible(); }));
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(ReadFile(Path("EU2.exe")), BuildImage(WithSite(plan, kMerchants, kTrade, 9)));
    EXPECT_EQ(ReadFile(Other("EU2.exe")), BuildImage(otherPlan));
    EXPECT_FALSE(QFile::exists(Other("EU2.backup.exe")));
    // A silent run leaves the kept game as it was.
    EXPECT_EQ(Remembered(), c.remembered);
    settings.clear();
  }
}

TEST_F(GameChoiceTest, SilentRunOfAnInstalledProgramWithNoGameKeptWritesNothing) {
  ASSERT_TRUE(WriteFile(bin.path() + "/default.ksr", "x\r\nAllowMerchants;trade;9\r\n"));
  ASSERT_TRUE(WriteFile(bin.path() + "/EU2.exe", original));
  ASSERT_TRUE(QDir::setCurrent(bin.path()));
  AnswerFolderDialogs({});
  EXPECT_FALSE(StartProgram({"-s"}, true));
  EXPECT_EQ(recorder.messages,
            QStringList{"Error: No game folder has been chosen yet, so nothing was written. Give "
                        "the game's folder with -g (orvandel -s -g FOLDER), or start orvandel "
                        "once without -s and choose it."});
  EXPECT_EQ(Form(), nullptr);
  EXPECT_EQ(ReadFile(bin.path() + "/EU2.exe"), original);
  EXPECT_EQ(QDir(bin.path()).entryList(QDir::Files).size(), 2);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(GameChoiceTest, InstalledProgramOpensTheKeptGameWithoutAsking) {
  settings.setValue("GameFolder", game.path());
  AnswerFolderDialogs({});
  ASSERT_TRUE(StartProgram({}, true));
  EXPECT_EQ(Form()->State().ExeDir, game.path());
  EXPECT_TRUE(Form()->isVisible());
  EXPECT_TRUE(recorder.messages.isEmpty());
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(Remembered(), game.path());
}

// The first start, and a kept game that is gone: the dialog asks until the
// folder chosen holds EU2.exe, and the game opened is kept.
TEST_F(GameChoiceTest, WithoutAKeptGameTheFolderDialogAsksAndTheGameIsKept) {
  const QString gone = empty.path() + "/gone";
  struct Case {
    QString remembered;
    QString firstDirectory;
  };
  for (const Case& c : {Case{{}, QDir::homePath()}, Case{empty.path(), empty.path()},
                        Case{gone, QDir::homePath()}}) {
    SCOPED_TRACE(c.remembered.toStdString());
    if (!c.remembered.isEmpty()) settings.setValue("GameFolder", c.remembered);
    dialogs.clear();
    recorder.messages.clear();
    AnswerFolderDialogs({empty.path(), other.path()});
    ASSERT_TRUE(StartProgram({}, true));

    ASSERT_EQ(dialogs.size(), 2u);
    for (const DialogSeen& seen : dialogs) {
      EXPECT_EQ(seen.objectName, "GameFolderDialog");
      EXPECT_EQ(seen.title, "Choose the game folder, which holds EU2.exe");
      EXPECT_EQ(seen.mode, QFileDialog::Directory);
    }
    EXPECT_EQ(dialogs[0].directory, c.firstDirectory);
    EXPECT_EQ(dialogs[1].directory, empty.path());
    // The folder without a game is named as the start-up names a missing game.
    EXPECT_EQ(recorder.messages,
              (QStringList{kMissingIn.arg(ShownPath(empty.path() + "/eu2.exe")),
                           "Information: Original EU2.exe is copied to EU2.backup.exe"}));
    EXPECT_EQ(Form()->State().ExeDir, other.path());
    EXPECT_EQ(Form()->FieldBox(kMerchants)->currentText(), "naval");
    EXPECT_EQ(Remembered(), other.path());
    settings.clear();
    ASSERT_TRUE(QFile::remove(Other("EU2.backup.exe")));
  }
}

TEST_F(GameChoiceTest, CancellingTheFolderDialogEndsQuietly) {
  for (const QStringList& answers : {QStringList{""}, QStringList{empty.path(), ""}}) {
    SCOPED_TRACE(answers.join(',').toStdString());
    recorder.messages.clear();
    AnswerFolderDialogs(answers);
    EXPECT_FALSE(StartProgram({}, true));
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(recorder.messages.size(), answers.size() - 1);
    EXPECT_FALSE(settings.contains("GameFolder"));
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
  }
}

// A game the window could not open is not kept, so that the next start asks
// again rather than failing the same way each time.
TEST_F(GameChoiceTest, AGameTheWindowCannotOpenIsNotKept) {
  ASSERT_TRUE(WriteFile(empty.path() + "/EU2.exe", "too small"));
  // Kept before, no longer opens: dropped.
  settings.setValue("GameFolder", empty.path());
  AnswerFolderDialogs({});
  ASSERT_TRUE(StartProgram({}, true));
  EXPECT_TRUE(WaitFor([this] { return !Form()->isVisible(); }));
  EXPECT_EQ(recorder.messages, QStringList{"Error: EU2.exe does not match!"});
  EXPECT_FALSE(settings.contains("GameFolder"));

  // Newly chosen: not kept.
  AnswerFolderDialogs({empty.path()});
  ASSERT_TRUE(StartProgram({}, true));
  EXPECT_TRUE(WaitFor([this] { return !Form()->isVisible(); }));
  EXPECT_FALSE(settings.contains("GameFolder"));
}

TEST_F(GameChoiceTest, ChooseGameFolderStartsTheEditorAnewOnTheChosenGame) {
  settings.setValue("GameFolder", game.path());
  ASSERT_TRUE(StartProgram({}, true));
  Editor* const first = Form();
  QApplication::setActiveWindow(first);
  ASSERT_TRUE(QTest::qWaitForWindowActive(first, kPatienceMs));
  // After the form's own items, each with a mnemonic of its own.
  ASSERT_EQ(first->actions().size(), 4);
  const QAction* choose = first->actions().back();
  EXPECT_EQ(choose->text(), "&Choose game folder…");
  QSet<QKeySequence> mnemonics;
  for (const QAction* action : first->actions()) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    EXPECT_FALSE(mnemonic.isEmpty()) << action->text().toStdString();
    mnemonics << mnemonic;
  }
  EXPECT_EQ(mnemonics.size(), 4);
  EXPECT_EQ(choose->shortcut(), QKeySequence("Ctrl+G"));
  EXPECT_EQ(first->contextMenuPolicy(), Qt::ActionsContextMenu);
  // The form keeps its size and its controls: nothing was added to it.
  EXPECT_EQ(first->size(), QSize(785, 306));
  EXPECT_TRUE(first->findChildren<QWidget*>("ChooseGameFolder").isEmpty());

  // Cancelled: the window stays on its game.
  AnswerFolderDialogs({""});
  QTest::keyClick(first, Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([this] { return dialogs.size() == 1; }));
  EXPECT_EQ(dialogs[0].directory, game.path());
  EXPECT_EQ(Form(), first);
  EXPECT_TRUE(first->isVisible());

  // Chosen from the window's context menu.
  AnswerFolderDialogs({other.path()});
  QStringList offered;
  QTimer menuWatch;
  menuWatch.setInterval(10);
  QObject::connect(&menuWatch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || menu->actions().isEmpty()) return;
    menuWatch.stop();
    for (const QAction* action : menu->actions()) offered << action->text();
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(menu->actions().back()).center());
  });
  menuWatch.start();
  const QPoint background(400, 295);
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, background,
                               first->mapToGlobal(background));
  QApplication::sendEvent(first, &rightClick);
  EXPECT_EQ(offered, (QStringList{"&Save settings…", "Reset to the &original settings",
                                  "&Restore the original game…", "&Choose game folder…"}));
  ASSERT_TRUE(WaitFor([&] { return Form() != first; }));
  ASSERT_TRUE(WaitFor([this] { return Form()->State().Started; }));
  EXPECT_TRUE(Form()->isVisible());
  EXPECT_EQ(Form()->State().ExeDir, other.path());
  EXPECT_EQ(Form()->FieldBox(kMerchants)->currentText(), "naval");
  EXPECT_EQ(Form()->LevelBoxOf(kMerchants)->Text(), "33");
  EXPECT_EQ(recorder.messages,
            QStringList{"Information: Original EU2.exe is copied to EU2.backup.exe"});
  EXPECT_EQ(Remembered(), other.path());
  EXPECT_EQ(Form()->actions().size(), 4);
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

// A chosen game that cannot be opened gets its message; the window before
// goes on with its game, and another game can still be chosen from it.
TEST_F(GameChoiceTest, AChosenGameThatCannotBeOpenedLeavesTheWindowOnItsGame) {
  ASSERT_TRUE(WriteFile(empty.path() + "/EU2.exe", "too small"));
  settings.setValue("GameFolder", game.path());
  ASSERT_TRUE(StartProgram({}, true));
  Editor* const first = Form();
  const auto editors = [] {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      count += qobject_cast<Editor*>(window) ? 1 : 0;
    return count;
  };

  AnswerFolderDialogs({empty.path()});
  first->actions().back()->trigger();
  ASSERT_TRUE(WaitFor([this] { return !recorder.messages.isEmpty(); }));
  ASSERT_TRUE(WaitFor([&] { return editors() == 1; }));
  EXPECT_EQ(recorder.messages, QStringList{"Error: EU2.exe does not match!"});
  EXPECT_EQ(Form(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->State().ExeDir, game.path());
  EXPECT_EQ(first->FieldBox(kMerchants)->currentText(), "infra");
  EXPECT_EQ(Remembered(), game.path());

  AnswerFolderDialogs({other.path()});
  first->actions().back()->trigger();
  ASSERT_TRUE(WaitFor([&] { return Form() != first; }));
  EXPECT_EQ(Form()->State().ExeDir, other.path());
  EXPECT_TRUE(Form()->isVisible());
  EXPECT_EQ(Remembered(), other.path());
  ASSERT_TRUE(WaitFor([&] { return editors() == 1; }));
}

// Settings that cannot be written: the game opens all the same, and the user
// is told, once a run, why the next start asks for the folder again.
TEST_F(GameChoiceTest, AGameFolderThatCannotBeKeptOpensAndIsToldOnce) {
  // A file where the settings' folder should be: no user may write there.
  ASSERT_TRUE(WriteFile(config.path() + "/blocked", "not a folder"));
  const QString file = config.path() + "/blocked/orvandel.conf";
  QSettings blocked(file, QSettings::IniFormat);
  AnswerFolderDialogs({game.path()});
  program =
      std::make_unique<WindowProgram>(WindowStart{{}, bin.path(), bin.path()}, blocked, &recorder);
  ASSERT_TRUE(program->Start());
  ASSERT_TRUE(WaitFor([this] { return !recorder.messages.isEmpty(); }));
  ASSERT_EQ(recorder.messages.size(), 1);
  const QString told = recorder.messages.front();
  const QString start = "Error: The game folder " + QDir::toNativeSeparators(game.path()) +
                        " cannot be kept for the next start (cannot write " +
                        QDir::toNativeSeparators(file) + ": ";
  const QString end = "), so the next start asks for it again.";
  EXPECT_TRUE(told.startsWith(start) && told.endsWith(end) &&
              told.size() > start.size() + end.size())
      << told.toStdString();
  EXPECT_TRUE(Form()->State().Started);
  EXPECT_TRUE(Form()->isVisible());
  EXPECT_EQ(Form()->State().ExeDir, game.path());
  EXPECT_EQ(Form()->FieldBox(kMerchants)->currentText(), "infra");

  AnswerFolderDialogs({other.path()});
  Editor* const first = Form();
  first->actions().back()->trigger();
  ASSERT_TRUE(WaitFor([&] { return Form() != first; }));
  EXPECT_EQ(Form()->State().ExeDir, other.path());
  EXPECT_EQ(recorder.messages,
            (QStringList{told, "Information: Original EU2.exe is copied to EU2.backup.exe"}));
}

}  // namespace
}  // namespace orvandel::testing
