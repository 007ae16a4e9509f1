// The built program reached through a symbolic link or started from its
// install folder, as on Linux.
#include "program_fixture.h"

namespace orvandel::testing {
namespace {

// A link in a game folder works on that folder, not on the folder of the
// file it points to, also when that file lies in its install folder; started
// by the link's path or by its name from PATH.
TEST_F(ProgramTest, LinkInAGameFolderWorksOnThatFolder) {
  ASSERT_TRUE(QFile::remove(GamePath("orvandel")));
  for (const char* target : {ORVANDEL_PROGRAM, ORVANDEL_INSTALLED_PROGRAM}) {
    ASSERT_TRUE(QFile::link(target, GamePath("orvandel")));
    for (const bool byName : {false, true}) {
      SCOPED_TRACE(std::string(target) + (byName ? " by name" : " by path"));
      ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
      QProcessEnvironment searched = environment;
      searched.insert("PATH", game.path() + ":" + environment.value("PATH"));
      program.setProcessEnvironment(searched);
      if (byName) {
        // As a shell runs it: argv[0] is the bare name.
        program.setProgram("/bin/sh");
        program.setArguments({"-c", "exec orvandel -s"});
      } else {
        program.setProgram(GamePath("orvandel"));
        program.setArguments({"-s"});
      }
      ASSERT_TRUE(RunToEnd()) << "the silent run did not end";
      EXPECT_EQ(ReadFile(GamePath("EU2.exe")), AppliedImage());
    }
    ASSERT_TRUE(QFile::remove(GamePath("orvandel")));
  }
}

// Started from its install folder, the program works on the game given with
// -g, or else on the game kept in the user's settings.
TEST_F(ProgramTest, InstalledProgramWritesTheGivenOrTheKeptGame) {
  program.setProgram(ORVANDEL_INSTALLED_PROGRAM);
  program.setArguments({"-s", "-g", game.path()});
  ASSERT_TRUE(RunToEnd()) << "the silent run did not end";
  EXPECT_EQ(ReadFile(GamePath("EU2.exe")), AppliedImage());

  ASSERT_TRUE(WriteFile(GamePath("EU2.exe"), original));
  ASSERT_TRUE(QDir(config.path()).mkpath("orvandel"));
  ASSERT_TRUE(WriteFile(config.path() + "/orvandel/orvandel.conf",
                        "[General]\nGameFolder=" + game.path().toUtf8() + "\n"));
  program.setArguments({"-s"});
  ASSERT_TRUE(RunToEnd()) << "the silent run did not end";
  EXPECT_EQ(ReadFile(GamePath("EU2.exe")), AppliedImage());
}

}  // namespace
}  // namespace orvandel::testing
