#pragma once

// The one application object of a test process, made on first use: Core for
// tests without windows, Gui for offscreen painting, Widgets for the panel.
// A later call asking for more than the existing object offers is a test
// bug and aborts.
enum class ApplicationKind { Core, Gui, Widgets };
void EnsureTestApplication(ApplicationKind kind);
