#include "ui/level_box.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "settings/whole_number.h"
#include "ui/menu_keys.h"

namespace orvandel {

LevelBox::LevelBox(QWidget* parent) : QAbstractSpinBox(parent) {
  // The box keeps no value of its own beside its text, so the base class must
  // never interpret or rewrite the text.
  setKeyboardTracking(false);
  lineEdit()->setText("0");
  connect(lineEdit(), &QLineEdit::textChanged, this, &LevelBox::Changed);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    QAccessibleValueChangeEvent event(this, Value());
    QAccessible::updateAccessibility(&event);
  });
}

QString LevelBox::Text() const { return lineEdit()->text(); }

std::int32_t LevelBox::Value() const { return ReadWholeNumber(Text().toStdString()).value_or(0); }

std::int32_t LevelBox::Limited(std::int64_t value) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, std::max(maximum_, 0)));
}

void LevelBox::SetValue(std::int32_t value) {
  lineEdit()->setText(QString::number(Limited(value)));
}

void LevelBox::stepBy(int steps) {
  SetValue(Limited(static_cast<std::int64_t>(Value()) + steps));
  lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled LevelBox::stepEnabled() const {
  // Stepping at a limit is allowed and leaves the number where it is.
  if (isReadOnly()) return StepNone;
  return StepUpEnabled | StepDownEnabled;
}

bool LevelBox::IsTypedCharacterAllowed(QChar character) const {
  if (character.isDigit() && character.unicode() < 128) return true;
  if (character == u'+' || character == u'-') return true;
  if (locale().decimalPoint() == QString(character)) return true;
  // Control characters (Backspace, the clipboard keys), except Enter.
  return character.unicode() < 32 && character != u'\r' && character != u'\n';
}

void LevelBox::keyPressEvent(QKeyEvent* event) {
  if (IsMenuKey(*event)) {
    RequestEditMenu();
    event->accept();
    return;
  }
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    QApplication::beep();
    event->accept();
    return;
  }
  // Page keys would step by ten; the box steps by one only.
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
    event->ignore();
    return;
  }
  const bool chord =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QString text = event->text();
  if (!chord && !text.isEmpty() && !IsTypedCharacterAllowed(text.front())) {
    QApplication::beep();
    event->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void LevelBox::RequestEditMenu() {
  // Some systems turn the Menu key into a request of their own, before or
  // after the key, some do not: one key opens one menu, once it is handled.
  if (menuRequested_ || menuOpen_) return;
  menuRequested_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        menuRequested_ = false;
        if (!isVisible()) return;
        const QRect cursor = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = lineEdit()->mapTo(this, cursor.center());
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
        QApplication::sendEvent(this, &request);
      },
      Qt::QueuedConnection);
}

void LevelBox::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard && (menuRequested_ || menuOpen_)) {
    event->accept();
    return;
  }
  // The box may be gone when its menu closes.
  const QPointer<LevelBox> alive(this);
  menuOpen_ = true;
  QAbstractSpinBox::contextMenuEvent(event);
  if (alive) menuOpen_ = false;
}

void LevelBox::focusOutEvent(QFocusEvent* event) {
  const std::int32_t value = Value();
  if (Limited(value) != value) SetValue(value);
  QAbstractSpinBox::focusOutEvent(event);
}

void LevelBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace orvandel
