/*
 * Sets up the process and the console, creates the Qt application that arguments() needs, and
 * returns Run's result as the exit status.
 */
#include <QCoreApplication>

#include "cli/commands.h"
#include "files/console.h"
#include "files/process_setup.h"

int main(int argc, char* argv[]) {
  orvandel::PrepareProcessForFileWrites();
  orvandel::PrepareConsole();
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName("orvandel-cli");
  QCoreApplication::setApplicationVersion(ORVANDEL_VERSION);
  return orvandel::cli::Run(QCoreApplication::arguments());
}
