#pragma once

#include <QObject>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Tells when display connectors or DDC buses come or go: udev events of the
// drm and i2c-dev subsystems. Where udev cannot be reached (containers, some
// sandboxes) it tells nothing, and events can be missed: callers keep a
// fallback of their own.
class DisplayChangeWatch final : public QObject {
    Q_OBJECT
public:
    explicit DisplayChangeWatch(QObject* parent = nullptr);
    ~DisplayChangeWatch() override;
    DisplayChangeWatch(const DisplayChangeWatch&) = delete;
    DisplayChangeWatch& operator=(const DisplayChangeWatch&) = delete;

    bool Watching() const { return monitor_ != nullptr; }

signals:
    // Once per burst of events read together.
    void Changed();

private:
    void ReadEvents();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};
