#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace orvandel {

// Tells when the window manager states a new frame for a window. X tells of a
// frame only by a property of the window, which Qt does not follow. Called
// as the event comes in: whatever changes the window is to be queued. Where
// the system has no such property, it never calls.
class FrameExtentsWatch {
 public:
  FrameExtentsWatch(QWidget& window, std::function<void()> changed);
  ~FrameExtentsWatch();
  FrameExtentsWatch(const FrameExtentsWatch&) = delete;
  FrameExtentsWatch& operator=(const FrameExtentsWatch&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace orvandel
