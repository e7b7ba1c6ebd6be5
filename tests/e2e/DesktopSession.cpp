#include "DesktopSession.h"

#include <stdexcept>

#include "XvfbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

namespace {

using namespace std::chrono_literals;

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count()) return false;
        QThread::msleep(50);
    }
    return true;
}

DesktopSession::DesktopSession(bool withNotificationArea) {
    if (!dir_.isValid()) return;
    const QString home = Path(QStringLiteral("home"));
    const QString runtime = Path(QStringLiteral("run"));
    QDir().mkpath(home);  // a new account's: no Public, no .config
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    try {
        server_ = std::make_unique<XvfbServer>("1280x1024x24");
    } catch (const std::runtime_error&) {
        return;  // not Ready()
    }

    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                             "LTK_UPDATE_SERVER", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment_.remove(QString::fromLatin1(name));
    environment_.insert(QStringLiteral("DISPLAY"), server_->Display());
    environment_.insert(QStringLiteral("HOME"), home);
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment_.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    environment_.insert(QStringLiteral("DDCHELPER_SIMULATION"), SimulationFile());

    if (withNotificationArea) {
        tray_ = Start(QStringLiteral("trayer"),
                      {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                       QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                       QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("32"),
                       QStringLiteral("--transparent"), QStringLiteral("false")});
        // The tray is there once it owns its selection, which its window shows.
        if (!WaitFor([&] { return !Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"),
                                                                   QStringLiteral("trayer")})
                                        .trimmed()
                                        .isEmpty(); },
                     10s))
            return;
    }
    display_ = environment_.value(QStringLiteral("DISPLAY"));
}

DesktopSession::~DesktopSession() {
    for (auto& program : programs_) Stop(*program);
    if (tray_) Stop(*tray_);
    if (windowManager_) Stop(*windowManager_);
    if (bus_) Stop(*bus_);
}

bool DesktopSession::StartSessionBus() {
    // In the session's runtime folder, where a desktop session keeps its bus.
    const QString address = QStringLiteral("unix:path=") + Path(QStringLiteral("run/bus"));
    bus_ = Start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--address=") + address,
                                                 QStringLiteral("--print-address=1")});
    // It prints its address once it listens.
    if (!bus_->waitForReadyRead(10000) || bus_->readLine().trimmed().isEmpty()) return false;
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return true;
}

bool DesktopSession::StartWindowManager() {
    windowManager_ = Start(QStringLiteral("icewm"), {});
    // The manager is there once it has set its check window on the root.
    return WaitFor([&] {
        return Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains("window id");
    }, 10s) && windowManager_->state() == QProcess::Running;
}

void DesktopSession::WriteFile(const QString& path, const QByteArray& text) const {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
}

QByteArray DesktopSession::ReadFile(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString DesktopSession::StateValue(const QString& key, const QString& section) const {
    const QSettings state(SimulationFile() + QStringLiteral(".state"), QSettings::IniFormat);
    return state.value(section + u'/' + key).toString();
}

QProcess& DesktopSession::StartProgram(QProcess::ProcessChannelMode channels) {
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment_);
    program->setWorkingDirectory(dir_.path());
    program->setProcessChannelMode(channels);
    program->start(QStringLiteral(LTK_BIN_DIR "/LumenToneKeeperProject1"), {});
    program->waitForStarted(10000);
    programs_.push_back(std::move(program));
    return *programs_.back();
}

std::unique_ptr<QProcess> DesktopSession::Start(const QString& program, const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setWorkingDirectory(dir_.path());
    process->start(program, arguments);
    process->waitForStarted(10000);
    return process;
}

QByteArray DesktopSession::Run(const QString& program, const QStringList& arguments) const {
    const auto process = Start(program, arguments);
    process->waitForFinished(10000);
    return process->readAllStandardOutput();
}

QStringList DesktopSession::Windows(const QString& title, bool mappedOnly) const {
    QStringList arguments{QStringLiteral("search")};
    if (mappedOnly) arguments << QStringLiteral("--onlyvisible");
    arguments << QStringLiteral("--name") << (u'^' + QRegularExpression::escape(title) + u'$');
    return QString::fromLatin1(Run(QStringLiteral("xdotool"), arguments)).split(u'\n', Qt::SkipEmptyParts);
}
