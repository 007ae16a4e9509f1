#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/frame_extents_watch.h"

namespace orvandel {
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The frame's widths (left, right, top, bottom); all 0 where none is stated.
std::array<std::uint32_t, 4> Extents(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property) {
  std::array<std::uint32_t, 4> extents{};
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4),
      nullptr);
  if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
      xcb_get_property_value_length(reply) == 16) {
    std::memcpy(extents.data(), xcb_get_property_value(reply), 16);
  }
  std::free(reply);
  return extents;
}

}  // namespace

class FrameExtentsWatch::Filter : public QAbstractNativeEventFilter {
 public:
  Filter(QWidget& window, std::function<void()> changed, xcb_connection_t* connection)
      : window_(window),
        changed_(std::move(changed)),
        connection_(connection),
        property_(Atom(connection, "_NET_FRAME_EXTENTS")) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (property_ == XCB_ATOM_NONE || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // The window's id only once it exists: asking for it would make it.
    const WId id = window_.internalWinId();
    if (id == 0 || notify->window != id || notify->atom != property_) return false;
    // A manager may state the same frame again on every configure; only a
    // new one asks for a configure, or the two would go on for ever.
    const std::array<std::uint32_t, 4> extents = Extents(connection_, notify->window, property_);
    if (extents == stated_) return false;
    stated_ = extents;
    changed_();
    return false;
  }

 private:
  QWidget& window_;
  const std::function<void()> changed_;
  xcb_connection_t* const connection_;
  const xcb_atom_t property_;
  std::array<std::uint32_t, 4> stated_{};
};

FrameExtentsWatch::FrameExtentsWatch(QWidget& window, std::function<void()> changed) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // Other platforms (offscreen, Wayland) state no frame this way.
  if (!x11 || !x11->connection()) return;
  filter_ = std::make_unique<Filter>(window, std::move(changed), x11->connection());
  qGuiApp->installNativeEventFilter(filter_.get());
}

FrameExtentsWatch::~FrameExtentsWatch() {
  if (filter_) qGuiApp->removeNativeEventFilter(filter_.get());
}

}  // namespace orvandel
