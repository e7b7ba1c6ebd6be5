#include "CheckBox.h"

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
    // clicked is the user's signal only; setChecked never raises it.
    connect(this, &QCheckBox::clicked, this, [this] { DispatchEvent(OnClick, this); });
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == isChecked()) return;
    setChecked(checked);
    if (OnClick) {
        const TNotifyEvent handler = OnClick;  // the handler may detach itself
        handler(this);
    }
}
