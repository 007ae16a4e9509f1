#include "ui/wrapped_label.h"

#include "ui/form_fonts.h"

namespace orvandel {

WrappedLabel::WrappedLabel(const QString& text, QSize box, QWidget* parent)
    : QLabel(text, parent), box_(box) {
  setWordWrap(true);
}

void WrappedLabel::ChooseFace() {
  if (faceChosen_) return;
  faceChosen_ = true;
  setFont(WrappedLabelFont(font(), text(), box_, InstalledFamilies()));
}

// Measuring answers for the face the label is painted in; as with Qt's own
// lazy polish, a const query may settle it first.
QSize WrappedLabel::sizeHint() const {
  const_cast<WrappedLabel*>(this)->ChooseFace();
  return QLabel::sizeHint();
}

QSize WrappedLabel::minimumSizeHint() const {
  const_cast<WrappedLabel*>(this)->ChooseFace();
  return QLabel::minimumSizeHint();
}

int WrappedLabel::heightForWidth(int width) const {
  const_cast<WrappedLabel*>(this)->ChooseFace();
  return QLabel::heightForWidth(width);
}

void WrappedLabel::paintEvent(QPaintEvent* event) {
  ChooseFace();
  QLabel::paintEvent(event);
}

}  // namespace orvandel
