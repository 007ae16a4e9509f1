#pragma once

#include <QComboBox>
#include <QEvent>
#include <QFont>

namespace orvandel {

// A drop-down list of research fields in its own font. QComboBox answers a
// font change by building its popup list at once; set while the box is being
// made, the font reaches the popup anyway when the popup is made on first use,
// so the silent run, which never opens one, does not build 26 of them.
class FieldComboBox : public QComboBox {
 public:
  FieldComboBox(const QFont& font, QWidget* parent) : QComboBox(parent) {
    constructing_ = true;
    setFont(font);
    constructing_ = false;
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (constructing_ && event->type() == QEvent::FontChange) {
      QWidget::changeEvent(event);
      return;
    }
    QComboBox::changeEvent(event);
  }

 private:
  bool constructing_ = false;
};

}  // namespace orvandel
