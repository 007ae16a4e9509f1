#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

namespace orvandel::testing {

// What a context menu showed when it opened.
struct MenuSeen {
  bool opened = false;
  QStringList items;    // the items' texts in order
  QStringList enabled;  // those that could be chosen
};

// Runs `open`, which opens a context menu, as a right-click or a menu key
// does, and returns once it has closed. Records the menu and chooses the item
// with the text `choose`, or closes the menu when there is none such.
inline MenuSeen UseMenu(const std::function<void()>& open, const QString& choose = {}) {
  MenuSeen seen;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || menu->actions().isEmpty()) return;
    watch.stop();
    seen.opened = true;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      seen.items << action->text();
      if (action->isEnabled()) seen.enabled << action->text();
      if (!choose.isEmpty() && action->text() == choose && action->isEnabled()) chosen = action;
    }
    if (chosen) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    } else {
      menu->close();
    }
  });
  watch.start();
  open();
  // A menu key's menu opens once the key press is handled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  return seen;
}

// Right-clicks `widget` at `at` (its middle by default) as the window system
// reports it: a context menu request that the widget or its parents take.
inline MenuSeen RightClick(QWidget* widget, const QString& choose = {}, QPoint at = {}) {
  if (at.isNull()) at = widget->rect().center();
  return UseMenu(
      [&] {
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &click);
      },
      choose);
}

}  // namespace orvandel::testing
