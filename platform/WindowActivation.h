#pragma once

class QWindow;

// Brings a shown top-level window to the user wherever it is, as a tray
// program's window comes when its icon or command asks for it: Qt's
// activation request (on Wayland the compositor's activation protocol, with
// the token in XDG_ACTIVATION_TOKEN where one was given), and on X11 the
// window manager is asked, as a pager asks, to move the window to the
// current desktop and to activate it. A window left on another desktop is
// unmapped there, and Qt's own request waits for a map that never comes.
void BringWindowToUser(QWindow* window);
