#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

namespace orvandel {

// A label whose text wraps onto the lines of a fixed box. Its face is chosen
// the first time it is painted or measured rather than when it is made: the
// choice loads and measures fonts that a run which never paints does not need.
class WrappedLabel : public QLabel {
 public:
  WrappedLabel(const QString& text, QSize box, QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ChooseFace();

  const QSize box_;
  bool faceChosen_ = false;
};

}  // namespace orvandel
