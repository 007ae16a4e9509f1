#pragma once

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace orvandel {

// The frame moved as little as it takes to lie inside the area; one larger
// than the area keeps its top left corner, where a title bar is, inside it.
inline QRect KeptInside(QRect frame, const QRect& area) {
  frame.moveRight(std::min(frame.right(), area.right()));
  frame.moveBottom(std::min(frame.bottom(), area.bottom()));
  frame.moveLeft(std::max(frame.left(), area.left()));
  frame.moveTop(std::max(frame.top(), area.top()));
  return frame;
}

// Moves a window, frame included, back inside the free area of its screen:
// the screen less its panels and docks.
inline void KeepOnScreen(QWidget& window) {
  if (const QScreen* shown = window.screen()) {
    window.move(KeptInside(window.frameGeometry(), shown->availableGeometry()).topLeft());
  }
}

// Places a window, frame included, in the middle of the free area of the
// screen it is on; the form and its message boxes stand there rather than
// where the system puts them.
inline void CentreOnScreen(QWidget& window) {
  if (const QScreen* shown = window.screen()) {
    const QRect area = shown->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(KeptInside(frame, area).topLeft());
  }
}

}  // namespace orvandel
