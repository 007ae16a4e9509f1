#pragma once

#include <QScreen>
#include <QWidget>

namespace orvandel {

// Places a window, frame included, in the middle of the screen it is on; the
// form and its message boxes stand there rather than where the system puts them.
inline void CentreOnScreen(QWidget& window) {
  if (const QScreen* shown = window.screen()) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(shown->geometry().center());
    window.move(frame.topLeft());
  }
}

}  // namespace orvandel
