#pragma once

#include <QObject>

class QDBusMessage;

// Tells when the machine has resumed from sleep: logind's PrepareForSleep
// signal with false, on the system bus (DBUS_SYSTEM_BUS_ADDRESS, if set,
// names the bus). Without a system bus (containers, tests) it tells nothing
// and says nothing.
class SleepWatch final : public QObject {
    Q_OBJECT
public:
    explicit SleepWatch(QObject* parent = nullptr);

    bool Watching() const { return watching_; }

signals:
    void Resumed();

private slots:
    void PrepareForSleep(const QDBusMessage& message);

private:
    bool watching_ = false;
};
