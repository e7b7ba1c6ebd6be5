#pragma once

#include <QString>
#include <memory>

// True when a top-level window titled exactly `title` exists on this
// desktop, mapped or not (X11: _NET_WM_NAME or WM_NAME of every window below
// the root). False when no X server is reachable.
bool TopLevelWindowExists(const QString& title);
bool X11DisplayReachable();

// Where no X server is reachable the single-instance test holds a lock file
// keyed on the title in $XDG_RUNTIME_DIR for the life of the process.
class DesktopLock {
public:
    virtual ~DesktopLock() = default;
};
// nullptr when another process of this desktop holds the lock.
std::unique_ptr<DesktopLock> TryAcquireDesktopLock(const QString& title);
