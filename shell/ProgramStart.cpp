#include "ProgramStart.h"

#include <QApplication>
#include <cstdio>
#include <exception>
#include <memory>
#include <unistd.h>

#include "Dialogs.h"
#include "DisplayServer.h"
#include "EventLoopWait.h"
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

// A running copy answers a second start at once; one still building its
// window (the splash alone takes 2.5 s) is waited for this long.
constexpr int SecondStartCallBound = 8000;

// The window search sees X11 windows only. Where this program's windows are
// not X11 windows (a Wayland session, no X server at all) a per-desktop lock
// on the same title stands in for it.
std::unique_ptr<DesktopLock> HoldDesktopLockUnlessX11() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return std::make_unique<DesktopLock>();
    return TryAcquireDesktopLock(MainWindowTitle);
}

constexpr char NoDesktopLine[] =
    "Lumen Tone Keeper cannot start: it needs a desktop (an X11 or Wayland display server), and none can be "
    "reached.\n";

[[noreturn]] void EndForWantOfADesktop() {
    std::fputs(NoDesktopLine, stderr);
    std::fflush(stderr);
    ::_exit(1);
}

// Qt ends the process with abort() (a core dump, status 134) when its
// platform cannot be set up after all, for instance when the display server
// goes away between the test and the connection. This turns that into the
// same line and status as the test's.
QtMessageHandler previousMessageHandler = nullptr;
void EndOnPlatformFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) EndForWantOfADesktop();
    if (previousMessageHandler) previousMessageHandler(type, context, message);
}

// A second start shows the running copy's window, as a tray program's menu
// entry is expected to; without a session bus it only ends.
void ShowRunningCopysWindow(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance()) ownApplication = std::make_unique<QCoreApplication>(argc, argv);
    const RunningKeeper running;
    if (running.Running()) running.ShowWindow(SecondStartCallBound);
}

void ShowStartError(const QString& message) {
    // The application may not have been created yet.
    if (qApp) ShowErrorMessage(message);
}

}  // namespace

int IsBlackListedProgramRunning() { return TopLevelWindowExists(BlackListedWindowTitle) ? 1 : 0; }

int RunLumenToneKeeper(int argc, char** argv) {
    // A tray program has nothing to offer without a desktop; it says so and
    // reports the failure.
    if (!DisplayServerReachable()) {
        std::fputs(NoDesktopLine, stderr);
        return 1;
    }
    if (TopLevelWindowExists(MainWindowTitle)) {
        ShowRunningCopysWindow(argc, argv);
        return 0;
    }
    if (IsBlackListedProgramRunning() > 0) return 0;

    try {
        previousMessageHandler = qInstallMessageHandler(&EndOnPlatformFailure);
        QApplication application(argc, argv);
        qInstallMessageHandler(previousMessageHandler);
        // One copy per session bus, whatever display server each copy is on
        // (a Wayland-native copy's windows are not seen by the X11 search).
        if (ClaimKeeperName() == KeeperNameClaim::HeldByAnother) {
            ShowRunningCopysWindow(argc, argv);
            return 0;
        }
        const auto stallMeter = EventStallMeter::FromEnvironment();
        const std::unique_ptr<DesktopLock> lock = HoldDesktopLockUnlessX11();
        if (!lock) {
            ShowRunningCopysWindow(argc, argv);
            return 0;
        }
        QApplication::setApplicationName(ApplicationTitleText);
        QApplication::setQuitOnLastWindowClosed(false);
        SetApplicationTitle(ApplicationTitleText);
        RegisterVelkStyle();
        SetEventWaitHook(&WaitInEventLoop);
        QuitOnTerminationSignals(&application);

        try {
            TLumenToneKeeperForm form(nullptr);
            LumenToneKeeperForm = &form;
            // Only now: a window without an icon of its own takes the
            // application's at its creation, in every size, and the splash,
            // created above, holds its large picture meanwhile.
            QApplication::setWindowIcon(ProgramIcon());
            // The user's session bus only; the program runs on without it.
            KeeperBusService* service = new KeeperBusService(&form);
            service->Register(QDBusConnection::sessionBus());
            QApplication::exec();
        } catch (const std::exception& error) {
            ShowStartError(QString::fromUtf8(error.what()));
        } catch (...) {
            ShowStartError(QString());
        }
        SetEventWaitHook(nullptr);
    } catch (...) {
        // Nothing can be shown without the application; the status stays 0.
    }
    return 0;
}
