#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <QStyleFactory>

#include "app/window_game.h"
#include "files/invoked_program.h"
#include "files/process_setup.h"
#include "ui/window_program.h"

int main(int argc, char* argv[]) {
  orvandel::PrepareProcessForFileWrites();
  // Taken before QApplication removes the options it knows from argv.
  const QStringList arguments = orvandel::ProgramArguments(argc, argv);
  const QString invokedPath = orvandel::InvokedProgramPath(argc > 0 ? argv[0] : "");
  QApplication application(argc, argv);
  // The form's positions assume group boxes whose frame runs through the
  // caption, as the classic style draws them.
  if (QStyle* classic = QStyleFactory::create("Windows")) QApplication::setStyle(classic);
  QSettings settings("orvandel", "orvandel");
  orvandel::WindowProgram program(
      {arguments, orvandel::ProgramFolder(invokedPath, QCoreApplication::applicationFilePath()),
       ORVANDEL_INSTALL_BINDIR},
      settings);
  if (program.Start()) application.exec();
  // The program reports failures only by its messages.
  return 0;
}
