#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QSystemTrayIcon;
class TLumenToneKeeperFrame;

// A desktop notice that the display stopped answering, and one that it
// answers again: once for each change, in the interface's language. They go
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
    void PresenceChanged(bool present);

    TLumenToneKeeperFrame* frame_;
    bool shownPresent_;
};
