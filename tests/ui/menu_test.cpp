// The form's context menu: where it opens, its items and their states.
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <functional>

#include "app/restore_game.h"
#include "editor_fixture.h"
#include "form_menu.h"

namespace orvandel::testing {
namespace {

const QStringList kItems{"&Save settings…", "Reset to the &original settings",
                         "&Restore the original game…"};

// Shows each event of `watched` to `see`, leaving it to `watched`.
class EventWatch : public QObject {
 public:
  EventWatch(QObject* watched, std::function<void(QEvent*)> see) : see_(std::move(see)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    see_(event);
    return false;
  }

 private:
  std::function<void(QEvent*)> see_;
};

class MenuTest : public EditorTest {
 protected:
  MenuSeen Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    widget->setFocus();
    return UseMenu([&] { QTest::keyClick(widget, key, modifiers); });
  }
  // Counts the menus that `open` brings up, closing each as it comes.
  static int MenusOpenedBy(const std::function<void()>& open) {
    int opened = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        ++opened;
        menu->close();
      }
    });
    watch.start();
    open();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return opened;
  }
};

TEST_F(MenuTest, ARightClickOutsideTheBoxesOffersSaveAndRestoreInOrder) {
  Start();
  for (QWidget* target : {static_cast<QWidget*>(form->LabelOf(kMerchants)),
                          static_cast<QWidget*>(Control<QGroupBox>("GroupBox4")),
                          static_cast<QWidget*>(form.get())}) {
    SCOPED_TRACE(target->objectName().toStdString());
    // The form's free space lies below the groups, left of the buttons.
    const MenuSeen seen =
        RightClick(target, {}, target == form.get() ? QPoint(400, 295) : QPoint());
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.items, kItems);
    // The backup holds the game's own bytes: there is nothing to restore.
    EXPECT_EQ(seen.enabled, QStringList{kItems[0]});
  }
  const QList<QAction*> actions = form->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_TRUE(actions[1]->shortcut().isEmpty());
  EXPECT_TRUE(actions[2]->shortcut().isEmpty());
  EXPECT_EQ(form->size(), QSize(785, 306));
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(MenuTest, MenuKeysOpenItFromFieldBoxesAndButtonsWhileLevelBoxesKeepTheirOwn) {
  Start();
  for (QWidget* control :
       {static_cast<QWidget*>(Field(kMerchants)), static_cast<QWidget*>(Field(kArtillery)),
        static_cast<QWidget*>(Control<QPushButton>("Button3")),
        static_cast<QWidget*>(Control<QPushButton>("Button5")),
        static_cast<QWidget*>(Control<QPushButton>("Button4"))}) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_EQ(Key(control, Qt::Key_Menu).items, kItems);
    EXPECT_EQ(Key(control, Qt::Key_F10, Qt::ShiftModifier).items, kItems);
    // The request a system makes of the focused control for the menu key.
    const MenuSeen asked = UseMenu([&] {
      QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                control->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(control, &request);
    });
    EXPECT_EQ(asked.items, kItems);
  }
  // A field box keeps its list and its keys: the field is unchanged.
  EXPECT_EQ(Field(kMerchants)->currentIndex(), Effect(kMerchants).Field);

  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(MenuTest, BothMenuKeysOpenALevelBoxsOwnEditMenuOnceAtItsTextCursor) {
  Start(WithSite(RealisticPlan(), kShipyards, kLand, 30));
  LevelBox* box = Level(kShipyards);
  auto* text = box->findChild<QLineEdit*>();
  ASSERT_NE(text, nullptr);
  const MenuSeen clicked = RightClick(text);
  ASSERT_TRUE(clicked.opened);
  EXPECT_TRUE(clicked.items.contains("&Step up"));
  EXPECT_FALSE(clicked.items.contains(kItems[0]));

  // The requests the box gets, as the window system's own for the Menu key.
  QList<QContextMenuEvent::Reason> reasons;
  QList<QPoint> places;
  EventWatch requests(box, [&](QEvent* event) {
    if (event->type() != QEvent::ContextMenu) return;
    reasons << static_cast<QContextMenuEvent*>(event)->reason();
    places << static_cast<QContextMenuEvent*>(event)->pos();
  });
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                            {Qt::Key_F10, Qt::ShiftModifier}};
  for (const auto& [key, modifiers] : keys) {
    SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
    box->setFocus();
    text->setCursorPosition(1);
    reasons.clear();
    places.clear();
    // Pressed on the box with the focus, and on its text, where a key first goes.
    for (QWidget* target : {static_cast<QWidget*>(box), static_cast<QWidget*>(text)}) {
      EXPECT_EQ(Key(target, key, modifiers).items, clicked.items);
    }
    ASSERT_EQ(reasons.size(), 2);
    const QRect cursor = text->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(reasons[i], QContextMenuEvent::Keyboard);
      EXPECT_EQ(places[i], text->mapTo(box, cursor.center()));
    }
    // A system that also asks for the menu once the key is pressed gets no second one.
    EXPECT_EQ(MenusOpenedBy([&] {
                QTest::keyClick(box, key, modifiers);
                QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                          box->mapToGlobal(QPoint(2, 2)));
                QApplication::sendEvent(box, &request);
              }),
              1);
  }
  EXPECT_EQ(box->Text(), "30");
  EXPECT_EQ(Effect(kShipyards).Level, 30);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(MenuTest, RestoreIsOfferedOnlyForABackupThatIsACopyOfThisGameAndDiffersFromIt) {
  const ImagePlan gamePlan = WithSite(RealisticPlan(), kMerchants, kNaval, 12);
  QByteArray noCopy = BuildImage(RealisticPlan());
  noCopy[100] = static_cast<char>(noCopy[100] ^ 1);
  struct Case {
    const char* what;
    QByteArray backup;
    bool offered;
  };
  const Case cases[] = {
      {"the game's own bytes", BuildImage(gamePlan), false},
      {"a copy with other settings", BuildImage(RealisticPlan()), true},
      {"another game", noCopy, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backup = c.backup;
    Start(gamePlan);
    const QAction* restore = form->actions().at(2);
    EXPECT_EQ(restore->isEnabled(), c.offered);
    EXPECT_EQ(RightClick(form->LabelOf(kMerchants)).enabled.contains(kItems[1]), c.offered);
  }
  // The backup is looked at again each time the menu opens.
  ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), BuildImage(RealisticPlan())));
  EXPECT_EQ(RightClick(form->LabelOf(kMerchants)).enabled, kItems);
  EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(MenuTest, RestoreFollowsTheGameOnDiskThatAnotherProgramChangedWhileTheMarksDoNot) {
  const ImagePlan changedPlan = WithSite(RealisticPlan(), kMerchants, kNaval, 12);
  // orvandel-cli applies a settings file, or restores the game, meanwhile.
  const auto applyWithCli = [this] {
    ASSERT_TRUE(WriteFile(Path("naval.ksr"), "x\r\nAllowMerchants;naval;12\r\n"));
    QProcess cli;
    cli.start(ORVANDEL_CLI, {"apply", "-g", game.path(), Path("naval.ksr")});
    ASSERT_TRUE(cli.waitForFinished(kPatienceMs));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  };
  const auto restoreInProcess = [this] {
    Recorder quiet;
    ASSERT_EQ(RestoreGame(ResolveGame(game.path()), quiet).kind, Status::Kind::kDone);
  };
  struct Case {
    const char* what;
    ImagePlan gamePlan;  // the backup holds RealisticPlan
    std::function<void()> change;
    bool offeredAfter;
    bool merchantsMarked;  // by the window's settings, before and after
  };
  const Case cases[] = {
      {"an unchanged game, then applied to", RealisticPlan(), applyWithCli, true, false},
      {"a changed game, then restored", changedPlan, restoreInProcess, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backup = BuildImage(RealisticPlan());
    Start(c.gamePlan);
    EXPECT_EQ(RightClick(form->LabelOf(kArtillery)).enabled.contains(kItems[2]), !c.offeredAfter);
    c.change();
    EXPECT_EQ(ReadFile(Path("EU2.exe")) != *backup, c.offeredAfter);
    EXPECT_EQ(RightClick(form->LabelOf(kArtillery)).enabled.contains(kItems[2]), c.offeredAfter);
    EXPECT_EQ(form->actions().at(2)->isEnabled(), c.offeredAfter);
    EXPECT_EQ(form->LabelOf(kMerchants)->foregroundRole() == QPalette::Link, c.merchantsMarked);
    EXPECT_EQ(form->LabelOf(kMerchants)->toolTip().isEmpty(), !c.merchantsMarked);
  }
  EXPECT_TRUE(recorder.messages.isEmpty());
}

}  // namespace
}  // namespace orvandel::testing
