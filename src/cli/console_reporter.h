#pragma once

#include <cstdio>

#include "core/reporter.h"

namespace orvandel::cli {

// Errors go to stderr after the program's name, notices to stdout, each on a
// line of its own; nothing waits for anyone.
class ConsoleReporter : public Reporter {
 public:
  void Error(const QString& text) override {
    std::fprintf(stderr, "orvandel-cli: %s\n", text.toLocal8Bit().constData());
  }
  void Information(const QString& text) override {
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
  }
};

}  // namespace orvandel::cli
