// The built program on a real X server with a window manager, driven by key
// presses as a player types them: what the offscreen platform cannot show.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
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

class RealXTest : public RealXFixture, public ::testing::WithParamInterface<Choice> {};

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

// The form's menu from a right-click on a label and from the menu keys, and
// "Save settings…" through the real save dialog.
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

INSTANTIATE_TEST_SUITE_P(Choices, RealXTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvandel::testing
