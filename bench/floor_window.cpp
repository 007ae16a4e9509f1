// The floor of the whole-program benchmark: the least a Qt window program
// does that also does the silent run's file work. It shows a window of the
// editor's size with one line of text (a window with words sets up its fonts,
// as the editor does), reads the given file whole, replaces it through
// QSaveFile with the same bytes, syncs the folder so that the replace is on
// the disk before it counts as done, as the program's is, and quits.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fputs("usage: floor_window FILE\n", stderr);
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  QWidget window;
  window.setFixedSize(785, 306);
  QLabel line("Original EU2.exe is copied to EU2.backup.exe", &window);
  line.move(12, 12);
  window.show();
  int status = 0;
  // Queued like the editor's start-up, so that the window is shown first.
  QTimer::singleShot(0, &application, [&] {
    QFile in(path);
    QSaveFile out(path);
    if (!in.open(QIODevice::ReadOnly)) {
      status = 1;
    } else {
      const QByteArray bytes = in.readAll();
      in.close();
      if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        status = 1;
      }
      const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder < 0 || ::fsync(folder) != 0) status = 1;
      if (folder >= 0) ::close(folder);
    }
    window.close();
    application.quit();
  });
  application.exec();
  return status;
}
