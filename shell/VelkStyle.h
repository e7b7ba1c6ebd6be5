#pragma once

// Registers the style "Velk LTK" (the program's style sheet, held in its
// resources) with TStyleManager, so TrySetStyle("Velk LTK") applies it to
// every window of the application.
void RegisterVelkStyle();
