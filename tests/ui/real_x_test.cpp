// The built program on a real X server with a window manager, driven by key
// presses as a player types them: what the offscreen platform cannot show.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

#include "image_builder.h"
#include "real_x_fixture.h"

namespace orvandel::testing {
namespace {

// How a player names the file in the dialog's file name field.
struct Choice {
  const char* name;
  const char* file;  // below the program's folder, where the dialog starts
  bool typedInFull;  // the whole path, else only the file name
};

void PrintTo(const Choice& choice, std::ostream* out) { *out << choice.name; }

const Choice kChoices[] = {
    {"FullPathInAFolderWithABlank", "Settings Files/My Campaign.ksr", true},
    {"BareNameInTheStartingFolder", "mine.ksr", false},
};

class RealXTest : public RealXFixture, public ::testing::WithParamInterface<Choice> {
 protected:
  // The window's frame on the screen: its client area, as xwininfo gives
  // it, grown by the frame the window manager states; none before the
  // window shows and the manager states it.
  std::optional<QRect> Frame(const QString& window, QRect* client) const {
    const QString info = Tool("xwininfo", {"-id", window}).value_or("");
    if (!info.contains("Map State: IsViewable")) return std::nullopt;
    const auto value = [&](const QString& key) {
      const qsizetype at = info.indexOf(key + ":");
      return at < 0 ? -1 : info.mid(at + key.size() + 1).section('\n', 0, 0).trimmed().toInt();
    };
    *client = QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                    value("Height"));
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QString extents =
        Tool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).value_or("").section('=', 1);
    const QStringList sides = extents.split(',', Qt::SkipEmptyParts);
    if (sides.size() != 4 || value("Width") <= 0) return std::nullopt;
    return client->adjusted(-sides[0].trimmed().toInt(), -sides[2].trimmed().toInt(),
                            sides[1].trimmed().toInt(), sides[3].trimmed().toInt());
  }

  // The desktop's free area, as the window manager states it: the screen
  // less its panels and docks.
  std::optional<QRect> FreeArea() const {
    // "_NET_WORKAREA(CARDINAL) = x, y, width, height, ..." for each desktop
    const QStringList values = Tool("xprop", {"-root", "_NET_WORKAREA"})
                                   .value_or("")
                                   .section('=', 1)
                                   .split(',', Qt::SkipEmptyParts);
    if (values.size() < 4) return std::nullopt;
    return QRect(values[0].trimmed().toInt(), values[1].trimmed().toInt(),
                 values[2].trimmed().toInt(), values[3].trimmed().toInt());
  }
};

std::string DescribeRect(const std::optional<QRect>& rect) {
  if (!rect) return "none";
  return QString("%1,%2 %3x%4")
      .arg(rect->x())
      .arg(rect->y())
      .arg(rect->width())
      .arg(rect->height())
      .toStdString();
}

TEST_P(RealXTest, TypedFileWithEnterLeavesOnlyTheEditorWhichTakesKeysAtOnce) {
  const Choice& choice = GetParam();
  // With a backup beside it the program opens without its first-run notice.
  const QByteArray original = BuildImage(RealisticPlan());
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
  ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), original));
  ASSERT_TRUE(QDir(game.path()).mkpath("Settings Files"));
  ASSERT_TRUE(WriteFile(GamePath(choice.file), "Title\r\nAllowMerchants;trade;2\r\n"));

  const QString editor = StartEditor();
  ASSERT_FALSE(editor.isEmpty());

  ASSERT_TRUE(Keys({"key", "alt+l"}));
  QString dialog;
  ASSERT_TRUE(WaitUntil([&] {
    dialog = ActiveWindow();
    return !dialog.isEmpty() && dialog != editor && VisibleWindows().size() == 2;
  })) << "the open dialog did not come up with the focus: "
      << Describe(VisibleWindows()).toStdString();

  const QString typed = choice.typedInFull ? GamePath(choice.file) : QString(choice.file);
  // The fault needs the completion list on screen when Enter comes. The list
  // shows only names the dialog has already read from its folder, which it
  // does in the background: on a busy machine the name is typed again.
  QElapsedTimer typing;
  typing.start();
  bool completing = false;
  while (!completing && !typing.hasExpired(kLimitMs)) {
    ASSERT_TRUE(Keys({"key", "ctrl+a"}));
    ASSERT_TRUE(Keys({"type", "--delay", "20", typed}));
    completing = WaitUntil([&] { return VisibleWindows().size() == 3; }, 5'000);
  }
  ASSERT_TRUE(completing) << "no completion list came up: "
                          << Describe(VisibleWindows()).toStdString();
  ASSERT_TRUE(Keys({"key", "Return"}));

  std::vector<Window> left;
  EXPECT_TRUE(WaitUntil([&] {
    left = VisibleWindows();
    return left == std::vector<Window>{{editor, "Orvandel v1.2"}};
  })) << "on screen after the dialog closed: "
      << Describe(left).toStdString();
  EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }))
      << "the editor did not get the focus back";

  ASSERT_TRUE(Keys({"key", "alt+c"}));
  QProcess& process = program->Process();
  ASSERT_TRUE(process.waitForFinished(kLimitMs)) << "Alt+C did not close the editor";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(ReadFile(GamePath("EU2.exe")) == original) << "EU2.exe changed";
}

// The form's menu from a right-click on a label and from the menu keys, a
// level box's edit menu from the menu keys, and "Save settings…" through the
// real save dialog.
TEST_F(RealXTest, TheMenuOpensFromALabelAndTheMenuKeysAndSavesThroughTheDialog) {
  const QByteArray original = BuildImage(RealisticPlan());
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
  ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), original));
  const QString editor = StartEditor();
  ASSERT_FALSE(editor.isEmpty());

  // One menu comes up, and goes with Escape; the editor has the focus again.
  const auto menuComesAndGoes = [&](const QStringList& open) {
    EXPECT_TRUE(Keys(open));
    EXPECT_TRUE(WaitUntil([&] { return VisibleWindows().size() == 2; }))
        << "no menu came up: " << Describe(VisibleWindows()).toStdString();
    EXPECT_TRUE(Keys({"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] {
      return VisibleWindows() == std::vector<Window>{{editor, "Orvandel v1.2"}} &&
             ActiveWindow() == editor;
    })) << "left on screen: "
        << Describe(VisibleWindows()).toStdString();
  };
  // The label "Merchants", in the window's top left group.
  menuComesAndGoes({"mousemove", "--window", editor, "36", "35", "click", "3"});
  // The focus starts on the field box beside it.
  menuComesAndGoes({"key", "Menu"});
  menuComesAndGoes({"key", "shift+F10"});
  // The Merchants level box beside it, clicked: its own edit menu, once for each key.
  ASSERT_TRUE(Keys({"mousemove", "--window", editor, "204", "36", "click", "1"}));
  menuComesAndGoes({"key", "Menu"});
  menuComesAndGoes({"key", "shift+F10"});

  ASSERT_TRUE(Keys({"key", "ctrl+s"}));
  ASSERT_TRUE(WaitUntil([&] {
    const QString dialog = ActiveWindow();
    return !dialog.isEmpty() && dialog != editor && VisibleWindows().size() == 2;
  })) << "the save dialog did not come up with the focus: "
      << Describe(VisibleWindows()).toStdString();
  ASSERT_TRUE(Keys({"key", "ctrl+a"}));
  ASSERT_TRUE(Keys({"type", "--delay", "20", GamePath("saved")}));
  ASSERT_TRUE(Keys({"key", "Return"}));
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(GamePath("saved.ksr")); }))
      << "nothing was saved: " << Describe(VisibleWindows()).toStdString();
  EXPECT_TRUE(WaitUntil([&] {
    return VisibleWindows() == std::vector<Window>{{editor, "Orvandel v1.2"}} &&
           ActiveWindow() == editor;
  })) << "left on screen: "
      << Describe(VisibleWindows()).toStdString();
  const QByteArray saved = ReadFile(GamePath("saved.ksr"));
  EXPECT_TRUE(saved.startsWith("Research requirements of EU2.exe, saved by orvandel\r\n"));
  EXPECT_EQ(saved.count("\r\n"), 27);

  ASSERT_TRUE(Keys({"key", "alt+c"}));
  QProcess& process = program->Process();
  ASSERT_TRUE(process.waitForFinished(kLimitMs)) << "Alt+C did not close the editor";
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(ReadFile(GamePath("EU2.exe")) == original) << "EU2.exe changed";
}

// A window that moves once it is up takes a click meant for one control to
// another: from the moment it shows, it stands, frame included, in the middle
// of the free area, and it stays there.
TEST_F(RealXTest, TheWindowShowsCentredWithItsFrameAndStaysThere) {
  const QByteArray original = BuildImage(RealisticPlan());
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
  ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), original));
  ASSERT_TRUE(StartProgram());
  // Found before it shows and looked at without a pause as it does: a move
  // right after it shows is seen.
  const QString pid = QString::number(program->Process().processId());
  QString editor;
  ASSERT_TRUE(WaitUntil([&] {
    editor = Tool("xdotool", {"search", "--all", "--pid", pid, "--name", "^Orvandel v1\\.2$"})
                 .value_or("")
                 .section('\n', 0, 0);
    return !editor.isEmpty();
  })) << "the editor's window was not made";
  QRect client;
  std::optional<QRect> shown;
  QElapsedTimer showing;
  showing.start();
  while (!shown && !showing.hasExpired(kLimitMs)) shown = Frame(editor, &client);
  ASSERT_TRUE(shown) << "the editor did not show with a frame: "
                     << Describe(VisibleWindows()).toStdString();

  // Staying put has no moment to wait for: the window is watched for a second.
  std::optional<QRect> later = shown;
  QElapsedTimer watch;
  watch.start();
  while (later == shown && !watch.hasExpired(1'000)) later = Frame(editor, &client);
  EXPECT_EQ(DescribeRect(later), DescribeRect(shown)) << "the window moved after it showed";

  const std::optional<QRect> area = FreeArea();
  ASSERT_TRUE(area) << "the window manager states no free area";
  QRect centred = *shown;
  centred.moveCenter(area->center());
  EXPECT_EQ(DescribeRect(shown), DescribeRect(centred)) << "not centred in " << DescribeRect(area);
}

// A handheld's screen: 1280 by 800 pixels, its desktop scaled by 2. The form,
// 1570 pixels wide at that scale, cannot fit.
class SmallScreenRealXTest : public RealXTest {
 protected:
  static constexpr QRect kScreen{0, 0, 1280, 800};
  QString ScreenSize() const override {
    return QString("%1x%2").arg(kScreen.width()).arg(kScreen.height());
  }

  // Waits until the window's frame lies within the screen; its client area
  // goes to `client`.
  void ExpectFrameWithinScreen(const QString& window, QRect* client) const {
    std::optional<QRect> frame;
    EXPECT_TRUE(WaitUntil([&] {
      frame = Frame(window, client);
      return frame && kScreen.contains(*frame);
    })) << "the frame "
        << (frame ? frame->x() : 0) << "," << (frame ? frame->y() : 0) << " "
        << (frame ? frame->width() : 0) << "x" << (frame ? frame->height() : 0)
        << " is not within the screen";
  }
};

// A window manager that frames the window only after it is up (one started
// later in the session, or slowed down): it puts its frame around the window
// where it stands, and tells of it only by a property of the window.
class LateWindowManagerRealXTest : public SmallScreenRealXTest {
 protected:
  bool WindowManagerFirst() const override { return false; }
};

// Runs of columns in the bottom band of the client area that differ from the
// band's background: the buttons in the bar, as the screen shows them.
QList<QPair<int, int>> ButtonColumns(const QImage& screen, const QRect& client) {
  constexpr int kBand = 80;  // within the bar, below anything that scrolls
  const int bottom = std::min(client.bottom(), screen.height() - 1);
  const QRgb background = screen.pixel(std::max(client.left() + 4, 0), bottom - 4);
  QList<QPair<int, int>> runs;
  for (int x = std::max(client.left(), 0); x <= std::min(client.right(), screen.width() - 1); ++x) {
    bool differs = false;
    for (int y = bottom - kBand; y <= bottom && !differs; ++y) {
      differs = screen.pixel(x, y) != background;
    }
    if (!differs) continue;
    if (!runs.isEmpty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.append({x, x});
    }
  }
  return runs;
}

TEST_F(SmallScreenRealXTest, TheWindowAndItsButtonsStayOnTheScreen) {
  const QByteArray original = BuildImage(RealisticPlan());
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
  ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), original));
  environment.insert("QT_SCALE_FACTOR", "2");
  const QString editor = StartEditor();
  ASSERT_FALSE(editor.isEmpty());

  const QRect screen = kScreen;
  QRect client;
  ExpectFrameWithinScreen(editor, &client);

  // What the screen shows: Load, Apply and Close whole, right-aligned in the
  // window, at twice their size.
  // The window may still be painting itself at its fitted size.
  const QString shot = GamePath("screen.png");
  QList<QPair<int, int>> runs;
  ASSERT_TRUE(WaitUntil([&] {
    if (!Tool("import", {"-window", "root", shot})) return false;
    const QImage image(shot);
    runs = image.size() == screen.size() ? ButtonColumns(image, client) : runs;
    return runs.size() == 3;
  })) << "buttons seen on the screen: "
      << runs.size();
  const int widths[] = {2 * 89, 2 * 81, 2 * 81};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(runs[i].second - runs[i].first + 1, widths[i], 4);
    EXPECT_GE(runs[i].first, screen.left());
    EXPECT_LE(runs[i].second, screen.right());
  }
  EXPECT_NEAR(runs[2].second, client.right() - 2 * 16, 4);

  ASSERT_TRUE(Keys({"key", "alt+c"}));
  QProcess& process = program->Process();
  ASSERT_TRUE(process.waitForFinished(kLimitMs)) << "Alt+C did not close the editor";
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(ReadFile(GamePath("EU2.exe")) == original) << "EU2.exe changed";
}

TEST_F(LateWindowManagerRealXTest, TheWindowIsFittedAgainOnceFramed) {
  const QByteArray original = BuildImage(RealisticPlan());
  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
  ASSERT_TRUE(WriteFile(GamePath("EU2.backup.exe"), original));
  environment.insert("QT_SCALE_FACTOR", "2");
  ASSERT_TRUE(StartProgram());
  QString editor;
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<Window> windows = VisibleWindows();
    editor = windows.size() == 1 && windows.front().name == "Orvandel v1.2" ? windows.front().id
                                                                            : QString();
    return !editor.isEmpty();
  })) << "the editor did not come up: "
      << Describe(VisibleWindows()).toStdString();

  StartWindowManager();
  QRect client;
  ExpectFrameWithinScreen(editor, &client);
}

INSTANTIATE_TEST_SUITE_P(Choices, RealXTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvandel::testing
