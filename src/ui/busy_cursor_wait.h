#pragma once

#include <QApplication>
#include <QCursor>

#include "files/folder_lock.h"

namespace orvandel {

// The window waits for another program that is changing the game behind a
// busy cursor, shown once the wait lasts and gone before any message.
inline LockWait WaitBehindBusyCursor() {
  LockWait wait;
  wait.onWaiting = [] { QApplication::setOverrideCursor(Qt::WaitCursor); };
  wait.onWaited = [] { QApplication::restoreOverrideCursor(); };
  return wait;
}

}  // namespace orvandel
