/*
 * Activates a window through Qt and, on X11, also through messages to the window manager.
 * AskX11WindowManager reads the current desktop from the root and the window's own desktop from
 * the window, requests a move if they differ, then requests activation. All of it runs on Qt's own
 * X connection, which is borrowed and must not be closed here.
 */
#include "WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {

// EWMH's source indication of a pager (or a taskbar): a request on the
// user's behalf, which window managers follow without focus-stealing rules.
constexpr uint32_t SourcePager = 2;
// The _NET_WM_DESKTOP value of a window shown on every desktop; such a window needs no move.
constexpr uint32_t AllDesktops = 0xFFFFFFFF;

struct ReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, ReplyFree>;

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<uint32_t> Cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A property that is not set gives a reply of format 0 with no value, so both format and
    // length are checked before four bytes are read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

void SendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type, uint32_t data0,
                         uint32_t data1) {
    // Zeroed, so the data words not set below go out as 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = data0;
    message.data.data32[1] = data1;
    // Sent to the root with the substructure masks, the event reaches the window manager, which
    // selects them there; `window` only names the subject.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

void AskX11WindowManager(xcb_connection_t* c, xcb_window_t window) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    const xcb_window_t root = screen->root;
    const xcb_atom_t currentDesktop = InternAtom(c, "_NET_CURRENT_DESKTOP");
    const xcb_atom_t windowDesktop = InternAtom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t activeWindow = InternAtom(c, "_NET_ACTIVE_WINDOW");
    const std::optional<uint32_t> current = Cardinal(c, root, currentDesktop);
    const std::optional<uint32_t> own = Cardinal(c, window, windowDesktop);
    // With the window on desktop 2 and the user on 0, a move to 0 is requested. If either value is
    // unknown, the move is left out and activation still follows.
    if (current && own && *own != *current && *own != AllDesktops)
        SendToWindowManager(c, root, window, windowDesktop, *current, SourcePager);
    // Here the source comes first and the time second, while the desktop message has the desktop
    // first and the source second.
    SendToWindowManager(c, root, window, activeWindow, SourcePager, XCB_CURRENT_TIME);
    // xcb buffers requests; without the flush they could wait until something else writes.
    xcb_flush(c);
}

}  // namespace

void BringWindowToUser(QWindow* window) {
    if (!window) return;
    window->requestActivate();
    // Null when Qt runs on another platform than X11, such as Wayland.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) AskX11WindowManager(x11->connection(), xcb_window_t(window->winId()));
}
