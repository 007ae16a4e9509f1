#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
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

// The widths of a window's frame as Qt knows them: none until the window
// manager has framed the shown window.
inline QMargins KnownFrame(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
          frame.bottom() - inner.bottom()};
}

// Moves a window so that a frame of the given widths around it has its top
// left corner at `corner`. move() places the frame Qt knows, which is not
// that one before the window is framed.
inline void MoveFrameTo(QWidget& window, QPoint corner, const QMargins& frame) {
  const QPoint inner = corner + QPoint(frame.left(), frame.top());
  window.move(inner - (window.geometry().topLeft() - window.pos()));
}

// Moves a window, with a frame of the given widths, back inside the free area
// of its screen: the screen less its panels and docks.
inline void KeepOnScreen(QWidget& window, const QMargins& frame) {
  if (const QScreen* shown = window.screen()) {
    const QRect framed = window.geometry().marginsAdded(frame);
    MoveFrameTo(window, KeptInside(framed, shown->availableGeometry()).topLeft(), frame);
  }
}

inline void KeepOnScreen(QWidget& window) { KeepOnScreen(window, KnownFrame(window)); }

// Places a window, with a frame of the given widths, in the middle of the
// free area of the screen it is on; the form and its message boxes stand
// there rather than where the system puts them.
inline void CentreOnScreen(QWidget& window, const QMargins& frame) {
  if (const QScreen* shown = window.screen()) {
    const QRect area = shown->availableGeometry();
    QRect framed = window.geometry().marginsAdded(frame);
    framed.moveCenter(area.center());
    MoveFrameTo(window, KeptInside(framed, area).topLeft(), frame);
  }
}

inline void CentreOnScreen(QWidget& window) { CentreOnScreen(window, KnownFrame(window)); }

}  // namespace orvandel
