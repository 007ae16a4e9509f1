#pragma once

#include <QKeyEvent>
#include <QPushButton>

namespace orvandel {

// A push button that Enter presses while it has the focus, as Space does,
// without being a default button.
class FormButton : public QPushButton {
 public:
  explicit FormButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {
    setAutoDefault(false);
    setDefault(false);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
      if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
      }
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace orvandel
