#include <QCoreApplication>

#include "cli/commands.h"

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName("orvandel-cli");
  QCoreApplication::setApplicationVersion(ORVANDEL_VERSION);
  return orvandel::cli::Run(QCoreApplication::arguments());
}
