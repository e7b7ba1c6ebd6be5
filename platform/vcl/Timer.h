#pragma once

#include <QObject>
#include <QTimer>

#include "EventHandler.h"

// A repeating timer: while enabled it raises OnTimer every Interval ms from
// the event loop. Enabling an enabled timer changes nothing.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent);
    int Interval() const { return timer_.interval(); }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    QTimer timer_;
    bool enabled_ = false;
};
