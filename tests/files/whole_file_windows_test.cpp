// The file layer where Windows differs from POSIX systems: a file that another
// program holds open cannot be replaced, and the refusal says what to do.
#include <gtest/gtest.h>
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "files/whole_file.h"
#include "image_builder.h"
#include "recorder.h"

namespace orvandel {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Another program's handle as the running game holds its executable: shared
// for reading and writing, not for deleting or renaming.
using Handle = std::unique_ptr<void, decltype(&CloseHandle)>;
Handle HoldOpen(const QString& path) {
  return {CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                      GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr),
          &CloseHandle};
}

TEST(WholeFileOnWindows, AFileHeldOpenIsNeitherReplacedNorTriedAndTheMessageSaysCloseTheGame) {
  QTemporaryDir dir;
  const QString game = dir.path() + "/EU2.exe";
  ASSERT_TRUE(WriteFile(game, "original"));
  Handle held = HoldOpen(game);
  ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);

  const std::optional<Failure> trial = WhyCannotReplace(game);
  ASSERT_TRUE(trial);
  EXPECT_EQ(trial->kind, Failure::Kind::kHeldOpen);
  FailureCatcher write;
  EXPECT_FALSE(ReplaceFileContent(game, "patched", write));
  ASSERT_TRUE(write.caught);
  EXPECT_EQ(write.caught->kind, Failure::Kind::kHeldOpen);
  EXPECT_EQ(write.caught->reason,
            "another program has it open (the game while it runs, or a virus scan); close the "
            "game first");
  testing::Recorder window;
  window.Fail(*write.caught);
  EXPECT_EQ(window.messages,
            QStringList{"Error: Cannot write file: \"" + testing::ShownPath(game) +
                        "\" ! Another program has it open: close the game first."});
  held.reset();
  EXPECT_EQ(ReadFile(game), "original");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"EU2.exe"});

  // Once it is closed, the same write goes through.
  EXPECT_FALSE(WhyCannotReplace(game));
  EXPECT_TRUE(ReplaceFileContent(game, "patched", write));
  EXPECT_EQ(ReadFile(game), "patched");
}

}  // namespace
}  // namespace orvandel
