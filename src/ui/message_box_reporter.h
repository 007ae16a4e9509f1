#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "core/reporter.h"

namespace orvandel {

// Shows each report as a modal box with one OK button, centred on the screen,
// and returns when the user has closed it.
class MessageBoxReporter : public Reporter {
 public:
  explicit MessageBoxReporter(QWidget* owner) : owner_(owner) {}

  void Error(const QString& text) override;
  void Information(const QString& text) override;
  void ErrorWithDetails(const QString& text, const QString& details) override;
  // In the window's words, its details under them.
  void Fail(const Status& failure) override;

 private:
  void Show(QMessageBox::Icon icon, const QString& title, const QString& text,
            const QString& details = {});

  QPointer<QWidget> owner_;
};

// Asks a question in a modal box with "Yes" and "No", centred on the screen
// as the reports are, "No" the default; true when the user answered "Yes".
bool AskYesNo(QWidget* owner, const QString& title, const QString& text);

}  // namespace orvandel
