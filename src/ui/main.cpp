#include <QApplication>
#include <QString>
#include <QStyleFactory>

#include "files/process_setup.h"
#include "ui/editor.h"

int main(int argc, char* argv[]) {
  orvandel::PrepareProcessForFileWrites();
  // Taken before QApplication removes the options it knows from argv.
  const QString firstArgument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  QApplication application(argc, argv);
  // The form's positions assume group boxes whose frame runs through the
  // caption, as the classic style draws them.
  if (QStyle* classic = QStyleFactory::create("Windows")) QApplication::setStyle(classic);
  orvandel::TForm1 form(QCoreApplication::applicationDirPath(), firstArgument);
  form.show();
  application.exec();
  // The program reports failures only by its messages.
  return 0;
}
