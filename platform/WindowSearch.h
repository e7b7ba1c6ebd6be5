#pragma once

#include <QObject>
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

class QSocketNotifier;

// Tells once that a top-level window titled exactly `title` exists on this
// X desktop, mapped or not, as TopLevelWindowExists would find it: at once
// when one is there at the start, otherwise as soon as a window anywhere in
// the tree is created with, or renamed to, that title. It walks the tree once
// and then only listens to the display server's own notifications on one
// connection kept open (structure and property changes of every window), so
// an unchanging desktop costs it nothing. Where no X server is reachable it
// does not watch, and the caller keeps a fallback of its own.
class WindowTitleWatch final : public QObject {
    Q_OBJECT
public:
    explicit WindowTitleWatch(const QString& title, QObject* parent = nullptr);
    ~WindowTitleWatch() override;
    WindowTitleWatch(const WindowTitleWatch&) = delete;
    WindowTitleWatch& operator=(const WindowTitleWatch&) = delete;

    bool Watching() const { return notifier_ != nullptr; }
    bool Found() const { return found_; }

signals:
    // Once, from the event loop (also for a window there at the start).
    void Appeared();

private:
    struct Server;
    void ReadEvents();
    void Find();

    std::unique_ptr<Server> server_;
    QSocketNotifier* notifier_ = nullptr;
    bool found_ = false;
};
