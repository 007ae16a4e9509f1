// The window on a small screen: a handheld's 1280 by 800 pixels at a scale
// factor of 2, beside a desk screen where the form fits. Runs on the
// offscreen platform with those two screens.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QWindow>
#include <map>

#include "editor_fixture.h"

namespace orvandel::testing {
namespace {

constexpr int kTabStops = 2 * kEffectCount + 3;

std::string Describe(const QRect& rect) {
  return QString("%1,%2 %3x%4")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height())
      .toStdString();
}

QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  // A level box hands its focus on to the line edit inside it.
  while (focus && focus->objectName().isEmpty()) focus = focus->parentWidget();
  return focus ? focus->objectName() : QString("(none)");
}

// The form's own controls, each with its parent's name and its place: the
// window's direct children and what lies in its group boxes.
std::map<QString, std::pair<QString, QRect>> Places(const QWidget& form) {
  std::map<QString, std::pair<QString, QRect>> places;
  const auto add = [&](const QWidget& parent) {
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!child->isWindow())
        places[child->objectName()] = {parent.objectName(), child->geometry()};
    }
  };
  add(form);
  for (const QGroupBox* group : form.findChildren<QGroupBox*>()) add(*group);
  return places;
}

class SmallScreenTest : public EditorTest {
 protected:
  static QScreen* Screen(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
      if (screen->name() == name) return screen;
    }
    return nullptr;
  }
  // Moves the window to the middle of the named screen, as a player drags it.
  void MoveTo(const QString& name) {
    QScreen* screen = Screen(name);
    ASSERT_NE(screen, nullptr);
    form->move(screen->availableGeometry().center() - QPoint(100, 100));
    ASSERT_TRUE(WaitFor([&] { return form->screen() == screen; }))
        << "the window stayed on " << form->screen()->name().toStdString();
  }
  // Tab from the focus on, once round: the names that took the focus, and
  // a failure for each control left out of view.
  QStringList WalkTabOrder() {
    QStringList visited{FocusName()};
    for (int i = 0; i < kTabStops; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << FocusName();
      const QWidget* focus = QApplication::focusWidget();
      const auto* area = form->findChild<QScrollArea*>();
      const QWidget* clip = area && area->isAncestorOf(focus) ? area->viewport() : form.get();
      EXPECT_TRUE(clip->rect().contains(QRect(focus->mapTo(clip, QPoint(0, 0)), focus->size())))
          << visited.back().toStdString()
          << " is out of view: " << Describe(QRect(focus->mapTo(clip, QPoint(0, 0)), focus->size()))
          << " in " << Describe(clip->rect());
    }
    return visited;
  }
  void ExpectInsideItsScreen() {
    const QRect area = form->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(form->frameGeometry()))
        << "frame " << Describe(form->frameGeometry()) << " outside " << Describe(area);
  }
};

TEST_F(SmallScreenTest, TheWindowOpensOnTheHandheldAtAScaleOf2) {
  ASSERT_TRUE(Screen("Handheld") && Screen("Desk"));
  EXPECT_EQ(Screen("Handheld")->availableGeometry(), QRect(0, 0, 640, 400));
  EXPECT_EQ(Screen("Desk")->availableGeometry().size(), QSize(1920, 1080));
  Start();
  EXPECT_EQ(form->screen(), Screen("Handheld"));
}

TEST_F(SmallScreenTest, TheFormScrollsInsideTheScreenWithItsButtonsInABarBelow) {
  Start();
  ASSERT_EQ(form->screen(), Screen("Handheld"));
  ExpectInsideItsScreen();
  const auto* area = form->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // The form scrolls as a whole: its groups where they were, on a page of
  // the form's size.
  EXPECT_EQ(area->widget()->size(), QSize(785, 306));
  EXPECT_EQ(Control<QGroupBox>("GroupBox5")->parentWidget(), area->widget());
  EXPECT_EQ(Control<QGroupBox>("GroupBox5")->geometry(), QRect(504, 116, 265, 145));
  EXPECT_LT(area->width(), 785);

  // Load, Apply and Close in their order, right-aligned, within the window
  // and below the scrolling area, whatever it shows.
  const QRect window = form->rect();
  int left = 0;
  for (const char* name : {"Button3", "Button5", "Button4"}) {
    SCOPED_TRACE(name);
    const auto* button = Control<QPushButton>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(area->isAncestorOf(button));
    const QRect place(button->mapTo(form.get(), QPoint(0, 0)), button->size());
    EXPECT_TRUE(window.contains(place)) << Describe(place) << " outside " << Describe(window);
    EXPECT_GE(place.top(), area->geometry().bottom());
    EXPECT_GT(place.left(), left);
    left = place.right();
    EXPECT_EQ(button->height(), 25);
  }
  EXPECT_EQ(Control<QPushButton>("Button4")->mapTo(form.get(), QPoint(81, 0)).x(),
            window.width() - 16);
  EXPECT_EQ(Control<QPushButton>("Button3")->width(), 89);
}

TEST_F(SmallScreenTest, TabReachesEveryControlInViewAndTheButtonsStillWork) {
  Start();
  ASSERT_NE(form->findChild<QScrollArea*>(), nullptr);
  EXPECT_EQ(FocusName(), "ComboBox4");
  const QStringList visited = WalkTabOrder();
  EXPECT_EQ(QSet<QString>(visited.begin(), visited.end()).size(), kTabStops);
  EXPECT_EQ(visited.back(), visited.front());

  // Close, reached by its key as on the full form.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([this] { return !form->isVisible(); }));
  EXPECT_EQ(ReadFile(Path("EU2.exe")), original);
}

TEST_F(SmallScreenTest, OnAScreenWhereItFitsTheFormIsAsBuiltAgain) {
  const Editor built(game.path(), {}, &recorder);
  Start();
  const QStringList smallOrder = WalkTabOrder();
  ASSERT_NE(form->findChild<QScrollArea*>(), nullptr);

  MoveTo("Desk");
  ASSERT_TRUE(WaitFor([this] { return form->findChild<QScrollArea*>() == nullptr; }));
  EXPECT_EQ(form->size(), QSize(785, 306));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_EQ(Places(*form), Places(built));
  EXPECT_TRUE(Control<QPushButton>("Button4")->isVisible());
  EXPECT_TRUE(Control<QGroupBox>("GroupBox3")->isVisible());
  ExpectInsideItsScreen();
  EXPECT_EQ(WalkTabOrder(), smallOrder);

  // And back: the small screen folds it again.
  MoveTo("Handheld");
  ASSERT_TRUE(WaitFor([this] { return form->findChild<QScrollArea*>() != nullptr; }));
  ExpectInsideItsScreen();
}

// The open and save dialogs fit the small screen too, their bottom row (the
// file type and Cancel) on it; the open dialog keeps the system's title.
TEST_F(SmallScreenTest, TheFileDialogsFitTheScreenWithTheirButtons) {
  Start();
  ASSERT_EQ(form->screen(), Screen("Handheld"));
  for (const char* action : {"Load", "Save"}) {
    SCOPED_TRACE(action);
    bool checked = false;
    WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
      // Once the dialog is placed and sized.
      QTest::qWait(50);
      const QRect area = dialog->screen()->availableGeometry();
      EXPECT_TRUE(area.contains(dialog->frameGeometry()))
          << "frame " << Describe(dialog->frameGeometry()) << " outside " << Describe(area);
      for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(onScreen)) << button->text().toStdString() << " at "
                                             << Describe(onScreen) << " outside " << Describe(area);
      }
      checked = true;
      dialog->reject();
    });
    if (QString(action) == "Load") {
      QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    } else {
      form->findChild<QAction*>("SaveSettings")->trigger();
    }
    ASSERT_TRUE(WaitFor([&] { return checked; }));
  }
}

}  // namespace
}  // namespace orvandel::testing

// Two offscreen screens, given to Qt before the application starts; the
// window opens on the handheld, which holds the top left corner.
int main(int argc, char* argv[]) {
  // In the working folder, named without a drive: the platform's options are
  // separated by colons.
  QTemporaryFile screens("small_screens_XXXXXX.json");
  if (!screens.open()) return 2;
  screens.write(R"({"screens": [
      {"name": "Desk", "x": 1280, "y": 0, "width": 3840, "height": 2160},
      {"name": "Handheld", "x": 0, "y": 0, "width": 1280, "height": 800}]})");
  screens.flush();
  const QString path = QDir::current().relativeFilePath(screens.fileName());
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
