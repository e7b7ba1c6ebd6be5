#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSystemTrayIcon;
class TLumenToneKeeperFrame;

// A desktop notice that the display stopped answering, and one that it
// answers again: once for each change, in the interface's language; with
// several displays kept, each names its display, and one more tells that a
// display was unplugged for good; once a day per display, one that its
// writes reached the daily budget. They go
// to the desktop's notification service when the session bus has one
// (the second replaces the first), otherwise to the tray icon's message.
class DisplayNotices final : public QObject {
    Q_OBJECT
public:
    DisplayNotices(QSystemTrayIcon* icon, TLumenToneKeeperFrame* frame);

    // Where a notice goes (tests replace it): title and text.
    using Sink = std::function<void(const QString& title, const QString& text)>;
    static Sink ShowNotice;

private:
    void PresenceChanged(const QString& name, bool present);
    void DisplayLeft(const QString& name);

    TLumenToneKeeperFrame* frame_;
};
