// Writes a synthetic game executable with all 26 check sites, for trying the
// editor without a real game.
#include <QCoreApplication>
#include <QString>
#include <cstdio>

#include "image_builder.h"

// Checks the arguments, builds an image from a plan of the wanted size and writes it to OUTPUT;
// exit status 2 means bad arguments, 1 a failed write.
int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 2 || arguments.size() > 3) {
    std::fprintf(stderr, "usage: make_sample_game OUTPUT [SIZE_IN_BYTES]\n");
    return 2;
  }
  // Starts true because toInt sets it only when a size is given; text or a number too large for
  // int makes it false.
  bool sizeIsNumber = true;
  const int size = arguments.size() == 3 ? arguments[2].toInt(&sizeIsNumber) : 4'200'000;
  if (!sizeIsNumber || size < 1'000'000) {
    std::fprintf(stderr, "make_sample_game: SIZE must be a number of at least 1000000\n");
    return 2;
  }
  const auto plan = orvandel::testing::RealisticPlan(false, size);
  if (!orvandel::testing::WriteFile(arguments[1], orvandel::testing::BuildImage(plan))) {
    std::fprintf(stderr, "make_sample_game: cannot write %s\n", qPrintable(arguments[1]));
    return 1;
  }
  return 0;
}
