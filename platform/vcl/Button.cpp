/*
 * Routes Qt's clicked signal to OnClick through the guarded DispatchEvent.
 */
#include "Button.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] { DispatchEvent(OnClick, this); });
}
