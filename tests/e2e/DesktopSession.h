#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class XvfbServer;

// One user's desktop for a whole-program test: its own Xvfb (display chosen
// by the server), optionally a notification area (trayer), a fresh HOME with
// XDG folders, and a simulation file for the helper library. Programs
// started here see only this desktop; everything ends with the session.
class DesktopSession {
public:
    explicit DesktopSession(bool withNotificationArea);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool Ready() const { return !display_.isEmpty(); }
    const QString& Display() const { return display_; }
    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    QString SimulationFile() const { return Path(QStringLiteral("display.sim")); }
    QString SettingsFile() const { return Path(QStringLiteral("home/.config/lumen-tone-keeper/UserSettings.ini")); }

    void WriteFile(const QString& path, const QByteArray& text) const;
    QByteArray ReadFile(const QString& path) const;
    // The simulated display's observable state: `key` of [Display0], or of
    // another section.
    QString StateValue(const QString& key, const QString& section = QStringLiteral("Display0")) const;

    // A private session bus for this desktop (dbus-daemon --session): the
    // programs started afterwards see it as theirs. False when none starts.
    bool StartSessionBus();
    // Its address; empty without one.
    QString SessionBusAddress() const { return environment_.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); }

    // The tray program, started in the session folder (its current folder);
    // its output goes to the test's unless `channels` says otherwise.
    QProcess& StartProgram(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
    // A real window manager from Debian (IceWM, with its own XEmbed tray)
    // instead of the bare server; false when it does not come up.
    bool StartWindowManager();
    // Any other program of this desktop (xdotool, the X11 helper...).
    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments) const;
    // Runs a short command of this desktop to its end; its standard output.
    QByteArray Run(const QString& program, const QStringList& arguments) const;

    // Window ids titled exactly `title`; only mapped ones when `mappedOnly`.
    QStringList Windows(const QString& title, bool mappedOnly) const;

    QProcessEnvironment Environment() const { return environment_; }
    // For programs started afterwards.
    void SetEnvironment(const QString& name, const QString& value) { environment_.insert(name, value); }

private:
    QTemporaryDir dir_;
    QString display_;
    QProcessEnvironment environment_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<QProcess> tray_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> windowManager_;
    std::vector<std::unique_ptr<QProcess>> programs_;
};

// Polls `condition` every 50 ms until it holds or `limit` passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);
