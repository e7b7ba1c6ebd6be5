#include "ProgramStart.h"

#include <QApplication>
#include <exception>
#include <memory>

#include "Dialogs.h"
#include "EventStallMeter.h"
#include "KeeperBus.h"
#include "KeeperBusService.h"
#include "LumenToneKeeperFormUnit.h"
#include "MonitorChannel.h"
#include "ProgramIcon.h"
#include "ShellTexts.h"
#include "TerminationSignals.h"
#include "VelkStyle.h"
#include "WindowSearch.h"

namespace {

void ProcessQtEvents() { QCoreApplication::processEvents(); }

// A second start ends well within the splash time of the first.
constexpr int SecondStartCallBound = 2000;

// The window search sees X11 windows only. Where this program's windows are
// not X11 windows (a Wayland session, no X server at all) a per-desktop lock
// on the same title stands in for it.
std::unique_ptr<DesktopLock> HoldDesktopLockUnlessX11() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return std::make_unique<DesktopLock>();
    return TryAcquireDesktopLock(MainWindowTitle);
}

// A second start shows the running copy's window, as a tray program's menu
// entry is expected to; without a session bus it only ends.
void ShowRunningCopysWindow(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance()) ownApplication = std::make_unique<QCoreApplication>(argc, argv);
    const RunningKeeper running;
    if (running.Running()) running.Call(QStringLiteral("ShowWindow"), {}, SecondStartCallBound);
}

void ShowStartError(const QString& message) {
    // The application may not have been created yet.
    if (qApp) ShowErrorMessage(message);
}

}  // namespace

int IsBlackListedProgramRunning() { return TopLevelWindowExists(BlackListedWindowTitle) ? 1 : 0; }

int RunLumenToneKeeper(int argc, char** argv) {
    if (TopLevelWindowExists(MainWindowTitle)) {
        ShowRunningCopysWindow(argc, argv);
        return 0;
    }
    if (IsBlackListedProgramRunning() > 0) return 0;

    try {
        QApplication application(argc, argv);
        const auto stallMeter = EventStallMeter::FromEnvironment();
        const std::unique_ptr<DesktopLock> lock = HoldDesktopLockUnlessX11();
        if (!lock) {
            ShowRunningCopysWindow(argc, argv);
            return 0;
        }
        QApplication::setApplicationName(ApplicationTitleText);
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setWindowIcon(ProgramIcon());
        SetApplicationTitle(ApplicationTitleText);
        RegisterVelkStyle();
        SetProcessMessagesHook(&ProcessQtEvents);
        QuitOnTerminationSignals(&application);

        try {
            TLumenToneKeeperForm form(nullptr);
            LumenToneKeeperForm = &form;
            // The user's session bus only; the program runs on without it.
            KeeperBusService* service = new KeeperBusService(&form);
            service->Register(QDBusConnection::sessionBus());
            QApplication::exec();
        } catch (const std::exception& error) {
            ShowStartError(QString::fromUtf8(error.what()));
        } catch (...) {
            ShowStartError(QString());
        }
        SetProcessMessagesHook(nullptr);
    } catch (...) {
        // Nothing can be shown without the application; the status stays 0.
    }
    return 0;
}
