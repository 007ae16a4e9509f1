#pragma once

#include <QMargins>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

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

  // The frame the window manager will put around the window, asked for while
  // the window is made but not yet shown, so that it can be placed with its
  // frame from the start. Waits a moment for the answer; none where the
  // manager gives none by then or the system has no such question. The frame
  // it gives counts as stated: only a different one calls `changed` later.
  std::optional<QMargins> AskFrame();

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace orvandel
