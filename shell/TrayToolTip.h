#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

#include "ProgramStatus.h"
#include "StatusTexts.h"

class QSystemTrayIcon;
class TLumenToneKeeperFrame;

// The tray icon's tooltip for `status`: the program's name, the mode, the
// display, and in the automatic mode a fault of the sensor, the last complete
// reading and how long ago the last matrix went out, one per line, in the
// texts' language; with several displays kept, those lines for each, named
// by monitor name and serial number.
QString TrayToolTipText(const ProgramStatus& status, const StatusTexts& texts,
                        std::chrono::steady_clock::time_point now);
// How long until that text changes with no event at all (the age of the last
// matrix reaching its next whole minute); nullopt when it never does.
std::optional<std::chrono::milliseconds> TrayToolTipChangesIn(const ProgramStatus& status,
                                                              std::chrono::steady_clock::time_point now);

// Keeps the tray icon's tooltip current: rebuilt on every change the panel
// announces, and once a minute only while it shows the age of a matrix. The
// icon is given a new text only when it differs (a StatusNotifierItem tray
// is told of every change over the bus).
class TrayToolTip final : public QObject {
    Q_OBJECT
public:
    TrayToolTip(QSystemTrayIcon* icon, TLumenToneKeeperFrame* frame);
    void Refresh();

private:
    QSystemTrayIcon* icon_;
    TLumenToneKeeperFrame* frame_;
    QTimer ageTimer_;
};
