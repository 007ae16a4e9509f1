#include "ui/frame_extents_watch.h"

namespace orvandel {

// Systems whose windows' frames Qt knows from the moment they are shown.
class FrameExtentsWatch::Filter {};

FrameExtentsWatch::FrameExtentsWatch(QWidget&, std::function<void()>) {}

FrameExtentsWatch::~FrameExtentsWatch() = default;

std::optional<QMargins> FrameExtentsWatch::AskFrame() { return std::nullopt; }

}  // namespace orvandel
