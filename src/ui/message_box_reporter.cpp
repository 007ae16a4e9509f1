#include "ui/message_box_reporter.h"

#include <QShowEvent>

#include "ui/centre_on_screen.h"

namespace orvandel {
namespace {

// A dialog is placed over its parent by default; these boxes belong in the
// middle of the screen.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    CentreOnScreen(*this);
  }
};

}  // namespace

void MessageBoxReporter::Error(const QString& text) { Show(QMessageBox::Critical, "Error", text); }

void MessageBoxReporter::Information(const QString& text) {
  Show(QMessageBox::Information, "Information", text);
}

void MessageBoxReporter::Show(QMessageBox::Icon icon, const QString& title, const QString& text) {
  CentredMessageBox box(icon, title, text, QMessageBox::Ok, owner_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool AskYesNo(QWidget* owner, const QString& title, const QString& text) {
  CentredMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                        owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace orvandel
