/*
 * Adds two things to TestDesktop: ownership of the tray programs under test and a view of the
 * simulated display's state file. A program is given the desktop's environment as it stands at its
 * start, so variables and buses have to be set before.
 */
#include "DesktopSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

namespace {

TestDesktopOptions SessionOptions(bool withNotificationArea) {
    TestDesktopOptions options;
    options.notificationArea = withNotificationArea;
    return options;
}

}  // namespace

DesktopSession::DesktopSession(bool withNotificationArea) : desktop_(SessionOptions(withNotificationArea)) {
    desktop_.SetVariable(QStringLiteral("DDCHELPER_SIMULATION"), SimulationFile());
}

DesktopSession::~DesktopSession() {
    // Runs before desktop_ is destroyed, so the programs end while their display still exists.
    for (auto& program : programs_) StopProgram(*program);
}

void DesktopSession::WriteFile(const QString& path, const QByteArray& text) const {
    QFile file(path);
    // A failed open goes unreported; the test notices it only by the missing content.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
}

QByteArray DesktopSession::ReadFile(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString DesktopSession::StateValue(const QString& key, const QString& section) const {
    const QSettings state(SimulationFile() + QStringLiteral(".state"), QSettings::IniFormat);
    // Gives an empty string for a missing file, section or key.
    return state.value(section + u'/' + key).toString();
}

bool DesktopSession::StartedUp() const {
    return !Windows(MainTitle, false).isEmpty() && StateValue(QStringLiteral("MatrixWrites")).toInt() >= 1;
}

QStringList DesktopSession::MessageBoxes() const {
    QStringList boxes;
    for (const QString& window : Windows(MessageBoxTitle, true))
        if (!Run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")})
                 .contains("_NET_WM_WINDOW_TYPE_SPLASH"))
            boxes << window;
    return boxes;
}

// Another build's program may stand in (LTK_WHOLE_PROGRAM_BIN), to show
// what a test finds there.
QString DesktopSession::ProgramFile() {
    return qEnvironmentVariable("LTK_WHOLE_PROGRAM_BIN", QStringLiteral(LTK_BIN_DIR)) + "/LumenToneKeeperProject1";
}

QProcess& DesktopSession::StartProgramAs(const QString& executable, QProcess::ProcessChannelMode channels) {
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(desktop_.Environment());
    program->setWorkingDirectory(desktop_.Folder());
    program->setProcessChannelMode(channels);
    program->start(executable, {});
    // The result is not checked: a failed start shows in the caller's next wait.
    program->waitForStarted(10000);
    // Held by pointer so that references returned earlier stay valid when the vector grows.
    programs_.push_back(std::move(program));
    return *programs_.back();
}
