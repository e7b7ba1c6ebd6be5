/*
 * A slider that calls OnChange directly for a change from code, but through DispatchEvent for the
 * user's.
 */
#include "TrackBar.h"

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!settingFromCode_) DispatchEvent(OnChange, this);
    });
}

void TTrackBar::SetPosition(int position) {
    const int before = value();
    settingFromCode_ = true;
    setValue(position);
    settingFromCode_ = false;
    if (value() != before && OnChange) {
        // Copied, so the handler may replace OnChange while it runs.
        const TNotifyEvent handler = OnChange;
        handler(this);
    }
}
