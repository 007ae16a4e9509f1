// The least a Qt window program does: start, show one window, quit. The
// whole-program benchmark compares the silent run with this.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.show();
  QTimer::singleShot(0, &application, &QCoreApplication::quit);
  return application.exec();
}
