#pragma once

#include <QStringList>

namespace orvandel::cli {

// Runs the program on its arguments (the program's name first) and returns
// its exit status.
int Run(const QStringList& arguments);

}  // namespace orvandel::cli
