/*
 * Checks how the name a program was started by becomes the path of its file. A name with a slash
 * is made absolute and its links are left alone, while a bare name is looked up through PATH. The
 * tests lay out small programs in a temporary folder, then change PATH and the current folder,
 * which belong to the whole process, so the fixture saves both before a test and puts them back
 * after it.
 */
#include "files/invoked_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "image_builder.h"
#include "qt_printers.h"

namespace orvandel {
namespace {

using testing::WriteFile;

// PATH set for one test and put back afterwards.
class InvokedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousPath = qgetenv("PATH");
    previousCurrent = QDir::currentPath();
  }
  void TearDown() override {
    qputenv("PATH", previousPath);
    // Leaves the temporary folder before `root` is destroyed and removes it.
    QDir::setCurrent(previousCurrent);
  }
  QString Path(const QString& name) const { return root.path() + "/" + name; }
  // A failed ASSERT in here ends only this helper; the calling test runs on.
  void MakeProgram(const QString& name, bool executable) {
    ASSERT_TRUE(WriteFile(Path(name), "#!/bin/sh\n"));
    const QFile::Permissions read = QFile::ReadOwner | QFile::ReadUser;
    ASSERT_TRUE(QFile::setPermissions(Path(name),
                                      executable ? read | QFile::ExeOwner | QFile::ExeUser : read));
  }

  QTemporaryDir root;
  QByteArray previousPath;
  QString previousCurrent;
};

TEST_F(InvokedProgramTest, APathIsTakenAsItIsMadeAbsoluteWithoutFollowingLinks) {
  ASSERT_TRUE(QDir(root.path()).mkdir("game"));
  MakeProgram("orvandel", true);
  // Following the link would give "orvandel" in the root instead.
  ASSERT_TRUE(QFile::link(Path("orvandel"), Path("game/orvandel")));
  ASSERT_TRUE(QDir::setCurrent(root.path()));
  EXPECT_EQ(InvokedProgramPath("./game/orvandel"), Path("game/orvandel"));
  EXPECT_EQ(InvokedProgramPath(QFile::encodeName(Path("game/orvandel"))), Path("game/orvandel"));
  EXPECT_EQ(InvokedProgramPath(""), QString());
}

TEST_F(InvokedProgramTest, ABareNameIsTheFirstExecutableFileOfThatNameInPath) {
  const QDir dir(root.path());
  // "folder/orvandel" is a directory, which usually has execute bits too, so testing permission
  // alone would accept it.
  ASSERT_TRUE(dir.mkdir("plain") && dir.mkdir("folder") && dir.mkdir("folder/orvandel") &&
              dir.mkdir("game") && dir.mkdir("later") && dir.mkdir("current"));
  MakeProgram("plain/orvandel", false);
  // Also a match, but later in PATH than "game".
  MakeProgram("later/orvandel", true);
  MakeProgram("orvandel", true);
  ASSERT_TRUE(QFile::link(Path("orvandel"), Path("game/orvandel")));
  // Skipped: a file without execute permission, and a folder of that name.
  qputenv("PATH", QFile::encodeName(Path("plain") + ":" + Path("folder") + ":" + Path("game") +
                                    ":" + Path("later")));
  EXPECT_EQ(InvokedProgramPath("orvandel"), Path("game/orvandel"));
  EXPECT_EQ(InvokedProgramPath("missing"), QString());

  // An empty entry is the current directory.
  MakeProgram("current/orvandel", true);
  ASSERT_TRUE(QDir::setCurrent(Path("current")));
  // Splits into "plain", "" and "later"; dropping the empty entry would find "later/orvandel".
  qputenv("PATH", QFile::encodeName(Path("plain") + "::" + Path("later")));
  EXPECT_EQ(InvokedProgramPath("orvandel"), Path("current/orvandel"));
}

}  // namespace
}  // namespace orvandel
