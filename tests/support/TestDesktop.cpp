/*
 * Builds a private X session for whole-program tests: folders first, then the X server, then the
 * environment that Start hands to each program. The order matters, because the folder and the
 * server's display number go into that environment. The helper programs come last, and each counts
 * as up on a sign seen from outside, such as a printed address, a root property or a window id. A
 * failed step returns early with ready_ still false, and what had started by then stays owned by
 * the members.
 */
#include "TestDesktop.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <stdexcept>

#include "WaitUntil.h"
#include "XvfbServer.h"

using namespace std::chrono_literals;

// Each wait lasts up to 5 s, so a stubborn program can hold the caller for about 10 s. One that
// never started is NotRunning and costs nothing.
void StopProgram(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString TestDesktop::MakeHome(const QString& folder) {
    const QString home = folder + QStringLiteral("/home");
    QDir().mkpath(home);  // a new account's: no Public, no .config; the program makes what it needs
    const QString runtime = folder + QStringLiteral("/run");
    QDir().mkpath(runtime);
    // Mode 0700 whatever the umask gave, also on a folder that existed before: a runtime folder
    // must belong to its user alone.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return home;
}

TestDesktop::TestDesktop(const TestDesktopOptions& options) {
    if (options.folder.isEmpty()) {
        ownFolder_.emplace();
        if (!ownFolder_->isValid()) return;
        folder_ = ownFolder_->path();
    } else {
        folder_ = options.folder;
    }
    const QString home = MakeHome(folder_);

    try {
        server_ = std::make_unique<XvfbServer>(options.screen);
    } catch (const std::runtime_error&) {
        return;  // not Ready()
    }

    environment_ = QProcessEnvironment::systemEnvironment();
    // Has to run before the inserts below, which use the same prefixes and would be removed again.
    // keys() returns a separate list, so removing entries does not disturb the loop.
    for (const QString& name : environment_.keys()) {
        if (name.startsWith(u"XDG_") || name.startsWith(u"QT_") || name.startsWith(u"LTK_") ||
            name == u"WAYLAND_DISPLAY" || name == u"XAUTHORITY" || name == u"DBUS_SESSION_BUS_ADDRESS")
            environment_.remove(name);
    }
    environment_.insert(QStringLiteral("DISPLAY"), server_->Display());
    environment_.insert(QStringLiteral("HOME"), home);
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment_.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment_.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));
    environment_.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // The bus comes first so that the window manager and the tray inherit its address.
    if (options.sessionBus && !StartSessionBus()) return;
    if (options.windowManager && !StartWindowManager()) return;
    if (options.notificationArea && !StartNotificationArea()) return;
    ready_ = true;
}

TestDesktop::~TestDesktop() {
    // Reverse order of starting, so clients end before the bus they may be using. The X server and
    // an own temporary folder are members and go only after this body has run. Null entries were
    // never started.
    for (auto* process : {&tray_, &windowManager_, &accessibilityBus_, &bus_})
        if (*process) StopProgram(**process);
}

QString TestDesktop::Display() const { return server_ ? server_->Display() : QString(); }

bool TestDesktop::StartSessionBus() {
    if (!server_) return false;
    // The address is fixed here, not taken from the daemon: with folder /tmp/t it is
    // unix:path=/tmp/t/run/bus. The line the daemon prints serves only as the sign that it
    // listens.
    const QString address = QStringLiteral("unix:path=") + Path(QStringLiteral("run/bus"));
    bus_ = Start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + address,
                  QStringLiteral("--print-address=1")});
    // It prints its address once it listens.
    if (!bus_->waitForReadyRead(10000) || bus_->readLine().trimmed().isEmpty()) return false;
    // Start copies environment_ for each program, so those already running do not learn of the
    // bus.
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return true;
}

// StopProgram signals only the shell, whose trap passes SIGTERM on to the group. The launcher runs
// in the background because a shell puts off its trap until a foreground command returns, whereas
// wait is interrupted at once.
bool TestDesktop::StartAccessibilityBus() {
    if (!bus_) return false;
    // The bus launcher leaves its bus and registry behind when it is ended,
    // so it runs in a process group of its own that ends as a whole.
    accessibilityBus_ =
        Start(QStringLiteral("setsid"), {QStringLiteral("sh"), QStringLiteral("-c"),
                                         QStringLiteral("trap 'kill 0' TERM; /usr/libexec/at-spi-bus-launcher "
                                                        "--launch-immediately & wait")});
    // It is there once it answers with its bus's address on the session bus.
    return WaitUntil(
        [&] {
            return Run(QStringLiteral("dbus-send"),
                       {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                        QStringLiteral("org.a11y.Bus.GetAddress")})
                .contains("unix:");
        },
        20s);
}

// The root property alone is not enough: the process started here must also still be running.
// xprop prints "window id # 0x..." once the property is set and has no such text before.
bool TestDesktop::StartWindowManager() {
    if (!server_) return false;
    windowManager_ = Start(QStringLiteral("icewm"), {});
    // The manager is there once it has set its check window on the root.
    return WaitUntil(
               [&] {
                   return Run(QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains("window id");
               },
               10s) &&
           windowManager_->state() == QProcess::Running;
}

bool TestDesktop::StartNotificationArea() {
    tray_ = Start(QStringLiteral("trayer"),
                  {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                   QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                   QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("32"),
                   QStringLiteral("--transparent"), QStringLiteral("false")});
    // The tray is there once it owns its selection, which its window shows.
    return WaitUntil(
        [&] {
            return !Run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")})
                        .trimmed()
                        .isEmpty();
        },
        10s);
}

// Never returns null: a program that could not be started comes back as a process in state
// NotRunning, and callers find out from the state or from missing output.
std::unique_ptr<QProcess> TestDesktop::Start(const QString& program, const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setWorkingDirectory(folder_);
    process->start(program, arguments);
    process->waitForStarted(10000);
    return process;
}

QByteArray TestDesktop::Run(const QString& program, const QStringList& arguments) const {
    const auto process = Start(program, arguments);
    // After 10 s the output so far is returned and the process is killed as it goes out of scope.
    // Exit code and standard error are dropped, so a failed command looks like a silent one.
    process->waitForFinished(10000);
    return process->readAllStandardOutput();
}

QStringList TestDesktop::Windows(const QString& title, bool mappedOnly) const {
    QStringList arguments{QStringLiteral("search")};
    if (mappedOnly) arguments << QStringLiteral("--onlyvisible");
    // xdotool takes a regular expression, hence the escaping and the anchors: the title a.b
    // becomes ^a\.b$, which matches neither axb nor a.bc.
    arguments << QStringLiteral("--name") << (u'^' + QRegularExpression::escape(title) + u'$');
    return QString::fromLatin1(Run(QStringLiteral("xdotool"), arguments)).split(u'\n', Qt::SkipEmptyParts);
}
