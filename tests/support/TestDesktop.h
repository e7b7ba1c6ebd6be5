#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class XvfbServer;

struct TestDesktopOptions {
    // Where HOME, the XDG folders and the runtime folder go; a temporary
    // folder of the desktop's own when empty.
    QString folder;
    const char* screen = "1280x1024x24";
    bool notificationArea = false;  // trayer, a system tray host
    bool windowManager = false;     // icewm
    bool sessionBus = false;        // a private D-Bus session bus
};

// One user's desktop for a whole-program test: a fresh HOME (a new
// account's: nothing in it) with the XDG variables pointing into it and a
// private runtime folder, a private Xvfb (display chosen by the
// server) and, when asked, a tray host, a window manager and a session bus.
// Programs started here see only this desktop: no variable of the caller's
// session (XDG_*, QT_*, LTK_*, D-Bus, Wayland, X authority) reaches them.
// Everything started here ends with the object.
class TestDesktop {
public:
    explicit TestDesktop(const TestDesktopOptions& options = {});
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // HOME, bare as a new account's, and the runtime folder inside
    // `folder`, made if missing; the desktop's HOME. The XDG variables name
    // the usual folders under HOME, which are left to whoever needs them.
    static QString MakeHome(const QString& folder);

    // The X server and everything asked for are up.
    bool Ready() const { return ready_; }
    QString Display() const;
    QString Folder() const { return folder_; }
    QString Path(const QString& relative) const { return folder_ + u'/' + relative; }
    QString Home() const { return Path(QStringLiteral("home")); }

    QProcessEnvironment Environment() const { return environment_; }
    void SetVariable(const QString& name, const QString& value) { environment_.insert(name, value); }

    // A private session bus (dbus-daemon --session) in the runtime folder, as
    // a desktop session keeps it: the programs started afterwards see it as
    // theirs. False when none starts.
    bool StartSessionBus();
    // Its address; empty without one.
    QString SessionBusAddress() const { return environment_.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); }

    // The accessibility bus of at-spi2-core, started as a desktop session
    // does (its bus launcher, on the session bus, which must be started
    // first); accessibility clients and toolkits meet there. False when it
    // does not come up.
    bool StartAccessibilityBus();

    // A real window manager from Debian (IceWM, with its own XEmbed tray)
    // instead of the bare server; false when it does not come up.
    bool StartWindowManager();

    // A program of this desktop, started in the desktop's folder.
    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments) const;
    // Runs a short command of this desktop to its end; its standard output.
    QByteArray Run(const QString& program, const QStringList& arguments) const;
    // Window ids titled exactly `title`; only mapped ones when `mappedOnly`.
    QStringList Windows(const QString& title, bool mappedOnly) const;

private:
    bool StartNotificationArea();

    std::optional<QTemporaryDir> ownFolder_;
    QString folder_;
    QProcessEnvironment environment_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> accessibilityBus_;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QProcess> tray_;
    bool ready_ = false;
};

// Ends a program: SIGTERM, then SIGKILL when it has not ended within 5 s.
void StopProgram(QProcess& process);
