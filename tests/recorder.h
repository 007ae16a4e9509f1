#pragma once

#include <QString>
#include <QStringList>

#include "app/reporter.h"
#include "qt_printers.h"

namespace orvandel::testing {

// Records every message in order, as "Error: text" or "Information: text".
class Recorder : public Reporter {
 public:
  void Error(const QString& text) override { messages << "Error: " + text; }
  void Information(const QString& text) override { messages << "Information: " + text; }
  QStringList messages;
};

}  // namespace orvandel::testing
