#pragma once

#include <QString>

namespace orvandel {

// How core routines tell the user about failures and outcomes. The window shows
// each call as a modal box and returns when the user has closed it.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void Error(const QString& text) = 0;
  virtual void Information(const QString& text) = 0;
};

}  // namespace orvandel
