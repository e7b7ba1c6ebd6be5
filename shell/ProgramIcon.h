#pragma once

#include <QIcon>

// The program's own icon, every size the resources hold. Decoded once: the
// application, the main window and the tray icon share the same pixels.
QIcon ProgramIcon();
// The icon at its smallest size only, for a window that shows no icon of its
// own (the splash): the window system is not handed every size for it.
QIcon SmallProgramIcon();
