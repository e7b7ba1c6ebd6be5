#pragma once

#include <QImage>

// The program's own pictures, painted from code so they need no binary
// sources: the tray and window icon (a monitor under a warm-to-cool arc of
// light) and the splash picture (990 x 712, transparent around its card).
QImage PaintProgramIcon(int size);
QImage PaintSplashPicture();
