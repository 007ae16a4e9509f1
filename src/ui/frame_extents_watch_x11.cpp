#include <poll.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "ui/frame_extents_watch.h"

namespace orvandel {
namespace {

// How long a window waits, before it shows, for the window manager to say
// which frame it will get: long enough for a busy manager, short enough to
// go unnoticed where none answers.
constexpr std::chrono::milliseconds kFrameAnswerWait{200};

// xcb hands out its replies and events to be freed with free().
struct FreeXcb {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeXcb>;

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// The frame's widths (left, right, top, bottom), as X states them.
using Extents = std::array<std::uint32_t, 4>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// None where the window has no frame stated.
std::optional<Extents> StatedExtents(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property) {
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4),
      nullptr));
  if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != sizeof(Extents)) {
    return std::nullopt;
  }
  Extents extents{};
  std::memcpy(extents.data(), xcb_get_property_value(reply.get()), sizeof(Extents));
  return extents;
}

// Whether the running window manager says it answers `request`.
bool ManagerAnswers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
  const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
      nullptr));
  if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / int{sizeof(xcb_atom_t)};
  return std::find(atoms, atoms + count, request) != atoms + count;
}

// Waits for the frame to be stated on the window; none once the time is up.
std::optional<Extents> AwaitExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property) {
  const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerWait;
  for (;;) {
    while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
      if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (notify->window == window && notify->atom == property &&
          notify->state == XCB_PROPERTY_NEW_VALUE) {
        return StatedExtents(connection, window, property);
      }
    }
    if (xcb_connection_has_error(connection)) return std::nullopt;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      return std::nullopt;
    }
  }
}

// Asks the window manager for the frame it will give the window, not yet
// shown. On a connection of its own: Qt reads every event of its connection
// on a thread of its own, and its event loop does not run while a window is
// being shown. That connection goes to $DISPLAY; a window Qt made elsewhere
// is not found there, and gets no answer.
std::optional<Extents> AskExtents(xcb_window_t window) {
  const Connection connection(xcb_connect(nullptr, nullptr));
  xcb_connection_t* const x = connection.get();
  if (xcb_connection_has_error(x)) return std::nullopt;
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
  if (!geometry) return std::nullopt;
  const xcb_atom_t request = Atom(x, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t property = Atom(x, "_NET_FRAME_EXTENTS");
  // No manager, or one that would never answer: no wait.
  if (request == XCB_ATOM_NONE || property == XCB_ATOM_NONE ||
      !ManagerAnswers(x, geometry->root, request)) {
    return std::nullopt;
  }
  // Only this connection's interest in the window: Qt's own stays as it is.
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &mask);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(x, 0, geometry->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x);
  return AwaitExtents(x, window, property);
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
    const Extents extents =
        StatedExtents(connection_, notify->window, property_).value_or(Extents{});
    if (extents == stated_) return false;
    stated_ = extents;
    changed_();
    return false;
  }

  std::optional<QMargins> AskFrame() {
    const WId id = window_.internalWinId();
    if (id == 0) return std::nullopt;
    const std::optional<Extents> extents = AskExtents(static_cast<xcb_window_t>(id));
    if (!extents) return std::nullopt;
    stated_ = *extents;
    // X counts device pixels; the window, pixels of its scale.
    const qreal ratio = window_.devicePixelRatioF();
    const auto scaled = [ratio](std::uint32_t width) { return qRound(width / ratio); };
    const auto [left, right, top, bottom] = *extents;
    return QMargins(scaled(left), scaled(top), scaled(right), scaled(bottom));
  }

 private:
  QWidget& window_;
  const std::function<void()> changed_;
  xcb_connection_t* const connection_;
  const xcb_atom_t property_;
  Extents stated_{};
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

std::optional<QMargins> FrameExtentsWatch::AskFrame() {
  return filter_ ? filter_->AskFrame() : std::nullopt;
}

}  // namespace orvandel
