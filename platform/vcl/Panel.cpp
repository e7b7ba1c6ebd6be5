/*
 * A frameless container coloured through its palette's Window role.
 */
#include "Panel.h"

#include <QPalette>

#include "AccessibleFaces.h"

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    InstallAccessibleFaces();
    setFrameShape(QFrame::NoFrame);
}

void TPanel::SetColor(TColor color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    setPalette(palette);
    // Child widgets do not fill their background by default, so the palette colour alone would not
    // show.
    setAutoFillBackground(true);
}
