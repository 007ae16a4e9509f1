// The built program started the way a player or a script starts it.
#include "program_fixture.h"

namespace orvandel::testing {
namespace {

TEST_F(ProgramTest, SilentSwitchAppliesDefaultKsrAndEndsByItself) {
  program.setArguments({"-s"});
  program.start();
  ASSERT_TRUE(program.waitForFinished(kRunLimitMs)) << "the silent run did not end";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  // The file's levels are not limited; the window's fill limited the others.
  ImagePlan expected = WithSite(plan, kMerchants, kInfra, 200);
  expected = WithSite(expected, kArtillery, kNaval, 300 & 0xFF);
  expected = WithSite(expected, kShipyards, kLand, 60);
  EXPECT_EQ(ReadFile(GamePath("EU2.exe")), BuildImage(expected));
  EXPECT_EQ(ReadFile(GamePath("EU2.backup.exe")), original);
}

TEST_F(ProgramTest, OnlyAnExactFirstArgumentRunsSilently) {
  for (const QStringList& arguments : {QStringList{"-S"}, QStringList{"x", "-s"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    program.setArguments(arguments);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_FALSE(program.waitForFinished(2'000)) << "the window closed by itself";
    program.kill();
    program.waitForFinished();
    EXPECT_EQ(ReadFile(GamePath("EU2.exe")), original);
  }
}

}  // namespace
}  // namespace orvandel::testing
