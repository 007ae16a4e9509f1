#pragma once

#include <QKeyEvent>

namespace orvandel {

// The keys that ask the focused control for its context menu: Menu and
// Shift+F10.
inline bool IsMenuKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
         (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

}  // namespace orvandel
