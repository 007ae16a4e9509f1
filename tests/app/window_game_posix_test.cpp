// How the window program finds its folder through symbolic links, which only
// POSIX systems start programs by.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/window_game.h"
#include "image_builder.h"
#include "qt_printers.h"

namespace orvandel {
namespace {

using testing::WriteFile;
using Action = GamePlan::Action;

// The first argument is the path the program was started by, the second the program's real file.
// The link's folder is the answer only when the link leads to that file; otherwise it is the
// folder of the real file.
TEST(ProgramFolder, OnlyALinkToThisProgramCountsInItsOwnFolder) {
  const QTemporaryDir root;
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkdir("bin") && dir.mkdir("game"));
  const QString program = root.path() + "/bin/orvandel";
  ASSERT_TRUE(WriteFile(program, "program") && WriteFile(root.path() + "/bin/other", "other"));
  ASSERT_TRUE(QFile::link(program, root.path() + "/game/orvandel"));
  ASSERT_TRUE(QFile::link(root.path() + "/bin/other", root.path() + "/game/other"));

  // The canonical path is expected because the temporary folder may itself lie behind a link.
  EXPECT_EQ(ProgramFolder(root.path() + "/game/orvandel", program),
            QDir(root.path() + "/game").canonicalPath());
  EXPECT_EQ(ProgramFolder(program, program), root.path() + "/bin");
  // With no start path to go by, the real file decides.
  EXPECT_EQ(ProgramFolder({}, program), root.path() + "/bin");
  // argv[0] naming another program's link says nothing of how this one started.
  EXPECT_EQ(ProgramFolder(root.path() + "/game/other", program), root.path() + "/bin");
}

TEST(InstallFolder, AnInstallFolderReachedThroughALinkCountsAsIt) {
  const QTemporaryDir root;
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkdir("bin") && dir.mkdir("game"));
  ASSERT_TRUE(WriteFile(root.path() + "/game/EU2.exe", "game"));
  ASSERT_TRUE(QFile::link(root.path() + "/bin", root.path() + "/linked-bin"));
  // The program's folder and the install folder are the same place under two names, "bin" and
  // "linked-bin". Comparing them as text would take the program for one not installed, and it
  // would open "bin" instead of the remembered game.
  const GamePlan plan = PlanWindowGame({{}, root.path() + "/bin", root.path() + "/linked-bin"},
                                       root.path() + "/game");
  EXPECT_EQ(plan.action, Action::kOpen);
  EXPECT_EQ(plan.folder, root.path() + "/game");
  EXPECT_TRUE(plan.installed);
}

}  // namespace
}  // namespace orvandel
