#pragma once

// Whether the windowing system Qt is about to use can be reached: an X server
// at $DISPLAY or a Wayland compositor at $WAYLAND_DISPLAY, whichever the
// platform choice ($QT_QPA_PLATFORM, else both) allows. A platform other
// than those two (offscreen, vnc...) is Qt's to judge and counts as
// reachable. Asked before the application object exists, which would abort
// the process when there is none.
bool DisplayServerReachable();
