#pragma once

#include <QWidget>
#include <memory>
#include <utility>

namespace orvandel {

// Creates a widget that its parent owns and deletes; the parent is passed as
// the constructor's last argument, as Qt widgets take it.
template <typename T, typename... Args>
T* MakeChild(QWidget* parent, Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)..., parent).release();
}

}  // namespace orvandel
