#pragma once

#include <cstdint>

// The window commands of the main window, by their Windows values: the
// close box, Alt+F4 and the window manager's close arrive as SC_CLOSE, every
// minimise as SC_MINIMIZE.
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uintptr_t SC_MINIMIZE = 0xF020;
constexpr uintptr_t SC_CLOSE = 0xF060;

// True when the message is a system command that hides the main window into
// the tray instead: exactly SC_MINIMIZE or SC_CLOSE, the four low bits not
// masked, so 0xF061 is passed on like any other command.
bool IsHideIntoTrayCommand(uint32_t message, uintptr_t wParam);
