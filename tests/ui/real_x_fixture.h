// The built program on a real X server with a window manager: a fixture that
// starts Xvfb and openbox for each case, and the tools that drive and watch it.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvandel::testing {

// Generous: a sanitized build of the program starts slowly, and the machine
// may be busy with other test programs and other work on both its cores.
inline constexpr int kLimitMs = 120'000;

// Polls until condition holds; false once the time limit has passed.
inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = kLimitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.hasExpired(limitMs)) return false;
    QThread::msleep(50);
  }
  return true;
}

// A process that ends with its owner, also when a test fails half-way.
// Asked to end first, so that Xvfb removes its lock file and socket.
class Child {
 public:
  Child(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment, const QString& directory = {}) {
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(directory);
    // Its messages land in the test's output, and no full pipe stalls it.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10'000)) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  QProcess& Process() { return process_; }

 private:
  QProcess process_;
};

struct Window {
  QString id;
  QString name;
  bool operator==(const Window&) const = default;
};

inline QString Describe(const std::vector<Window>& windows) {
  QStringList parts;
  for (const Window& window : windows) parts << window.id + " \"" + window.name + "\"";
  return "[" + parts.join(", ") + "]";
}

class RealXFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import"}) {
      ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
          << tool << " is missing; scripts/install-deps installs it";
    }
    StartX(ScreenSize());
    if (HasFatalFailure()) return;
    if (WindowManagerFirst()) StartWindowManager();
  }

  // Whether the window manager takes the screen before the case starts.
  virtual bool WindowManagerFirst() const { return true; }

  // The X screen's size in pixels, as Xvfb takes it.
  virtual QString ScreenSize() const { return "1024x768"; }

  void StartX(const QString& screenSize) {
    // -displayfd picks a free display number and writes it to our stdout.
    xvfb = std::make_unique<Child>(
        "Xvfb",
        QStringList{"-displayfd", "1", "-screen", "0", screenSize + "x24", "-nolisten", "tcp",
                    // A check that connects and leaves must not reset the
                    // server under the next client.
                    "-noreset"},
        QProcessEnvironment::systemEnvironment());
    QProcess& server = xvfb->Process();
    ASSERT_TRUE(WaitUntil([&] {
      server.waitForReadyRead(50);
      return server.canReadLine() || server.state() == QProcess::NotRunning;
    })) << "Xvfb named no display";
    const QByteArray number = server.readLine().trimmed();
    ASSERT_FALSE(number.isEmpty()) << "Xvfb ended without naming a display";
    environment = QProcessEnvironment::systemEnvironment();
    // Other test programs run on the offscreen platform; this one must not.
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("DISPLAY", ":" + QString::fromLatin1(number));
  }

  void StartWindowManager() {
    manager = std::make_unique<Child>("openbox", QStringList{"--sm-disable"}, environment);
    ASSERT_TRUE(WaitUntil([&] {
      return Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
          .value_or("")
          .contains("window id");
    })) << "openbox did not take the screen";
  }

  // The tool's standard output, or nothing when it failed.
  std::optional<QString> Tool(const QString& tool, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    if (!process.waitForFinished(kLimitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
      if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
      }
      return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }
  bool Keys(const QStringList& arguments) const { return Tool("xdotool", arguments).has_value(); }

  // The program's windows on screen, override-redirect popups included.
  std::vector<Window> VisibleWindows() const {
    std::vector<Window> windows;
    const QString pid = QString::number(program->Process().processId());
    // xdotool fails when it finds none.
    const QString ids = Tool("xdotool", {"search", "--onlyvisible", "--pid", pid}).value_or("");
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
      windows.push_back({id, Tool("xdotool", {"getwindowname", id}).value_or("?")});
    }
    return windows;
  }
  QString ActiveWindow() const { return Tool("xdotool", {"getactivewindow"}).value_or(""); }

  QString GamePath(const QString& name) const { return game.path() + "/" + name; }

  // Starts the program copied beside the game; false after a failure.
  bool StartProgram() {
    if (!QFile::copy(ORVANDEL_PROGRAM, GamePath("orvandel")) ||
        !QFile::setPermissions(GamePath("orvandel"), QFile::permissions(ORVANDEL_PROGRAM))) {
      ADD_FAILURE() << "cannot copy the program beside the game";
      return false;
    }
    // A sanitized build checks for leaks at exit; those of the X platform's
    // system libraries are not the program's.
    QProcessEnvironment programEnvironment = environment;
    const QString leaks = "suppressions=" ORVANDEL_LEAK_SUPPRESSIONS;
    const QString options = programEnvironment.value("LSAN_OPTIONS");
    programEnvironment.insert("LSAN_OPTIONS", options.isEmpty() ? leaks : options + ":" + leaks);
    program = std::make_unique<Child>(GamePath("orvandel"), QStringList{}, programEnvironment,
                                      game.path());
    if (!program->Process().waitForStarted(kLimitMs)) {
      ADD_FAILURE() << "the program did not start";
      return false;
    }
    return true;
  }

  // Starts the program copied beside the game; the editor's window id once it
  // is up with the focus, else empty after a failure.
  QString StartEditor() {
    if (!StartProgram()) return {};
    QString editor;
    if (!WaitUntil([&] {
          const std::vector<Window> windows = VisibleWindows();
          if (windows.size() != 1 || windows.front().name != "Orvandel v1.2") return false;
          editor = windows.front().id;
          return ActiveWindow() == editor;
        })) {
      ADD_FAILURE() << "the editor did not come up with the focus: "
                    << Describe(VisibleWindows()).toStdString();
      return {};
    }
    return editor;
  }

  QTemporaryDir game;
  QProcessEnvironment environment;
  // Ended in the reverse order: the program, then its window manager and server.
  std::unique_ptr<Child> xvfb;
  std::unique_ptr<Child> manager;
  std::unique_ptr<Child> program;
};

}  // namespace orvandel::testing
