/*
 * Probes the display servers by really connecting and hanging up at once. With no platform chosen,
 * either server will do; otherwise the entries of the list are tried in order until one can be
 * used. A variable that is set but leads to no listening server therefore counts as unreachable.
 */
#include "DisplayServer.h"

#include <QByteArray>
#include <QList>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

bool XServerReachable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    // The null name makes xcb read $DISPLAY. A failed connection still comes back as an object, so
    // the error check decides, and it has to be disconnected too.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = connection != nullptr && xcb_connection_has_error(connection) == 0;
    if (connection != nullptr) xcb_disconnect(connection);
    return reachable;
}

// The compositor's socket, as libwayland finds it: $WAYLAND_DISPLAY, relative
// to $XDG_RUNTIME_DIR unless it is an absolute path.
bool WaylandCompositorReachable() {
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) return false;
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address{};
    // Leaves room for the closing zero byte, which the zeroed struct supplies; a longer path
    // cannot be addressed.
    if (path.size() >= int(sizeof address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool reachable = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reachable;
}

}  // namespace

bool DisplayServerReachable() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) return XServerReachable() || WaylandCompositorReachable();
    // A list of platforms, each perhaps with options after a colon: Qt tries
    // them in turn.
    for (const QByteArray& entry : chosen.split(';')) {
        // "wayland;xcb" with only an X server running fails on the first entry and succeeds on the
        // second. Options are cut off, so "xcb:name=value" compares as "xcb".
        const QByteArray platform = entry.split(':').first().trimmed();
        if (platform == "xcb") {
            if (XServerReachable()) return true;
        } else if (platform.startsWith("wayland")) {
            if (WaylandCompositorReachable()) return true;
        } else if (!platform.isEmpty()) {
            // Empty entries, as from a trailing semicolon, are passed over and do not count as
            // another platform.
            return true;
        }
    }
    return false;
}
