#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "TestDesktop.h"

// The tray program's test desktop (tests/support's TestDesktop) with,
// optionally, a notification area and a session bus, and a simulation file
// for the helper library. Programs started here see only this desktop; everything ends
// with the session.
class DesktopSession {
public:
    explicit DesktopSession(bool withNotificationArea);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool Ready() const { return desktop_.Ready(); }
    QString Display() const { return Ready() ? desktop_.Display() : QString(); }
    QString Path(const QString& relative) const { return desktop_.Path(relative); }
    QString SimulationFile() const { return Path(QStringLiteral("display.sim")); }
    QString SettingsFile() const { return Path(QStringLiteral("home/.config/lumen-tone-keeper/UserSettings.ini")); }

    void WriteFile(const QString& path, const QByteArray& text) const;
    QByteArray ReadFile(const QString& path) const;
    // The simulated display's observable state: `key` of [Display0], or of
    // another section.
    QString StateValue(const QString& key, const QString& section = QStringLiteral("Display0")) const;
    // The program has finished its start-up: its main window exists (shown
    // or not) and the stored mode's first matrix has reached the display.
    bool StartedUp() const;

    // A private session bus for this desktop (dbus-daemon --session): the
    // programs started afterwards see it as theirs. False when none starts.
    bool StartSessionBus() { return desktop_.StartSessionBus(); }
    // Its address; empty without one.
    QString SessionBusAddress() const { return desktop_.SessionBusAddress(); }

    // The AT-SPI accessibility bus for the programs started afterwards.
    bool StartAccessibilityBus() { return desktop_.StartAccessibilityBus(); }

    // A real window manager from Debian (IceWM, with its own XEmbed tray)
    // instead of the bare server; false when it does not come up.
    bool StartWindowManager() { return desktop_.StartWindowManager(); }
    // For programs started afterwards.
    void SetEnvironment(const QString& name, const QString& value) { desktop_.SetVariable(name, value); }

    // The tray program, started in the session folder (its current folder);
    // its output goes to the test's unless `channels` says otherwise.
    QProcess& StartProgram(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
        return StartProgramAs(ProgramFile(), channels);
    }
    // The same, started as `executable` (a link to the program, as bin/ holds).
    QProcess& StartProgramAs(const QString& executable,
                             QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
    // The tray program in the build's program folder.
    static QString ProgramFile();
    // Any other program of this desktop (xdotool, the X11 helper...).
    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments) const {
        return desktop_.Start(program, arguments);
    }
    // Runs a short command of this desktop to its end; its standard output.
    QByteArray Run(const QString& program, const QStringList& arguments) const {
        return desktop_.Run(program, arguments);
    }

    // Window ids titled exactly `title`; only mapped ones when `mappedOnly`.
    QStringList Windows(const QString& title, bool mappedOnly) const { return desktop_.Windows(title, mappedOnly); }
    // The program's mapped windows titled as its message boxes, but for the
    // splash, which carries the program's name as well.
    QStringList MessageBoxes() const;

    QProcessEnvironment Environment() const { return desktop_.Environment(); }
    TestDesktop& Desktop() { return desktop_; }

private:
    TestDesktop desktop_;
    std::vector<std::unique_ptr<QProcess>> programs_;
};

// What the whole-program tests share: the program's window titles, the two
// simulated displays (a Velk one and one of another maker) and the bound for a
// start-up (generous: the sanitizer build starts slowly).
inline const QString MainTitle = QStringLiteral("Velk - Lumen Tone Keeper");
inline const QString MessageBoxTitle = QStringLiteral("Lumen Tone Keeper");
inline const QByteArray VelkDisplay = "[Display0]\nMonitorName=Velk VX27\nManufacturer=VLK\nProductCode=1234\n"
                                      "SerialNumber=SN0001\nSensor=1436 1249 677 254\n";
inline const QByteArray OtherDisplay = "[Display0]\nMonitorName=DELL U2720Q\nManufacturer=DEL\nProductCode=A0B1\n"
                                       "SerialNumber=X1\nSensor=1436 1249 677 254\n";
inline constexpr std::chrono::seconds StartUpLimit{60};

// The tests' one condition wait (tests/support).
#include "WaitUntil.h"
