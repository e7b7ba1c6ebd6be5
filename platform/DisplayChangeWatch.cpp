/*
 * Joins a udev monitor to the Qt event loop: the notifier fires when the socket has data, and
 * ReadEvents empties it and emits one signal. If any setup step fails, monitor_ stays null and no
 * signal ever comes.
 */
#include "DisplayChangeWatch.h"

#include <libudev.h>

#include <QSocketNotifier>

DisplayChangeWatch::DisplayChangeWatch(QObject* parent) : QObject(parent) {
    udev_ = udev_new();
    if (udev_ == nullptr) return;
    // Events after udev has handled them, so that device nodes and links exist.
    udev_monitor* monitor = udev_monitor_new_from_netlink(udev_, "udev");
    // A device passes when it matches either filter. The filters are added before receiving
    // starts, so no unfiltered event gets in.
    if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor, "drm", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "i2c-dev", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        return;
    }
    monitor_ = monitor;
    // libudev's monitor socket does not block: ReadEvents drains it.
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &DisplayChangeWatch::ReadEvents);
}

DisplayChangeWatch::~DisplayChangeWatch() {
    // The notifier must go before the monitor, whose release closes the descriptor it watches.
    delete notifier_;
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
}

void DisplayChangeWatch::ReadEvents() {
    bool any = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        any = true;
    }
    if (any) emit Changed();
}
