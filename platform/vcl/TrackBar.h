#pragma once

#include <QSlider>

#include "EventHandler.h"

// A change of Position, from code or by the user, raises OnChange.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent);
    int Position() const { return value(); }
    void SetPosition(int position);

    TNotifyEvent OnChange;

private:
    bool settingFromCode_ = false;
};
