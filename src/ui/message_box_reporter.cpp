#include "ui/message_box_reporter.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QShowEvent>

#include "ui/centre_on_screen.h"
#include "ui/window_text.h"

namespace orvandel {
namespace {

QString IconName(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Information:
      return "Information";
    case QMessageBox::Warning:
      return "Warning";
    case QMessageBox::Critical:
      return "Error";
    case QMessageBox::Question:
      return "Question";
    case QMessageBox::NoIcon:
      break;
  }
  return {};
}

// Qt leaves a message box's icon and its row of buttons unnamed, so a screen
// reader announces an empty image and an empty panel.
void NameParts(QMessageBox& box) {
  for (QLabel* label : box.findChildren<QLabel*>()) {
    if (!label->pixmap().isNull()) label->setAccessibleName(IconName(box.icon()));
  }
  if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setAccessibleName("Buttons");
}

// A dialog is placed over its parent by default; these boxes belong in the
// middle of the screen.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    NameParts(*this);
    QMessageBox::showEvent(event);
    CentreOnScreen(*this);
  }
};

}  // namespace

void MessageBoxReporter::Error(const QString& text) { Show(QMessageBox::Critical, "Error", text); }

void MessageBoxReporter::Information(const QString& text) {
  Show(QMessageBox::Information, "Information", text);
}

void MessageBoxReporter::Fail(const Status& failure) {
  ErrorWithDetails(WindowText(failure), WindowDetails(failure));
}

void MessageBoxReporter::ErrorWithDetails(const QString& text, const QString& details) {
  Show(QMessageBox::Critical, "Error", text, details);
}

void MessageBoxReporter::Show(QMessageBox::Icon icon, const QString& title, const QString& text,
                              const QString& details) {
  CentredMessageBox box(icon, title, text, QMessageBox::Ok, owner_);
  box.setTextFormat(Qt::PlainText);
  // Under the box's own text, not behind a "Show Details" button: the box
  // keeps its one OK button, and a screen reader reads the details with it.
  if (!details.isEmpty()) {
    box.setInformativeText(details);
    // A path may hold what reads as markup.
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel")) {
      label->setTextFormat(Qt::PlainText);
    }
    box.setAccessibleDescription(details);
  }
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
