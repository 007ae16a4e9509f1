#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <cstdint>

namespace orvandel {

// A one-line number box with up and down arrows whose text is the truth: it is
// read as a whole number (anything else reads 0) and limited to 0..Maximum()
// only when the program sets it, when it steps and when the focus leaves it.
class LevelBox : public QAbstractSpinBox {
  Q_OBJECT
  // Read by Qt's accessible spin box, as a screen reader's value and range.
  Q_PROPERTY(int value READ Value WRITE SetValue)
  Q_PROPERTY(int minimum READ Minimum CONSTANT)
  Q_PROPERTY(int maximum READ Maximum)

 public:
  explicit LevelBox(QWidget* parent = nullptr);

  // The text read as a whole number, not limited; 0 when it is no number.
  std::int32_t Value() const;
  // Shows the decimal digits of value limited to 0..Maximum().
  void SetValue(std::int32_t value);

  std::int32_t Minimum() const { return 0; }
  std::int32_t Maximum() const { return maximum_; }
  // Leaves the text alone: a value above the new maximum stays until limited.
  void SetMaximum(std::int32_t maximum) { maximum_ = maximum; }

  QString Text() const;

  void stepBy(int steps) override;

 signals:
  // Every change of the text, made by the user or by the program.
  void Changed();

 protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool IsTypedCharacterAllowed(QChar character) const;
  std::int32_t Limited(std::int64_t value) const;
  // The menu keys open the box's edit menu at the text cursor, as a system
  // that turns the Menu key into a request of its own does.
  void RequestEditMenu();

  std::int32_t maximum_ = 0;
  bool menuRequested_ = false;
  bool menuOpen_ = false;
};

}  // namespace orvandel
