// The main window: creation with the splash, hiding into the tray, the
// start-up step and the black-list timer.
#include "LumenToneKeeperFormUnit.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

#include "AccessibleFaces.h"
#include "Dialogs.h"
#include "DisplayChangeWatch.h"
#include "DisplayNotices.h"
#include "LTKGreetingFormUnit.h"
#include "MonitorChannel.h"
#include "ProgramIcon.h"
#include "ProgramStart.h"
#include "ShellTexts.h"
#include "SleepWatch.h"
#include "StyleManager.h"
#include "SystemCommandFilter.h"
#include "TerminationSignals.h"
#include "TrayToolTip.h"
#include "WindowActivation.h"
#include "WindowSearch.h"

TLumenToneKeeperForm* LumenToneKeeperForm = nullptr;

namespace {

constexpr int ClientWidth = 695;
constexpr int ClientHeight = 417;
constexpr double WindowOpacity = 244.0 / 255.0;
constexpr TColor WindowColor = 0x3F3F3F;
constexpr TColor FrameColor = 0x4A4A4A;
constexpr int AutoMinizeInterval = 1000;
constexpr int BlackListInterval = 20000;
// How long a restored window may take to become active before it is marked
// as asking for attention instead.
constexpr int AttentionDelay = 1000;
// Longest wait for the splash to reach the screen before its fixed wait;
// below the start-up timer's interval, so no timer of ours can fire.
constexpr int SplashExposeBound = 500;

bool DesktopHasTray() { return QSystemTrayIcon::isSystemTrayAvailable(); }

// Qt's tray icon is a StatusNotifierItem whenever a watcher with a host is on
// the session bus; otherwise it is an XEmbed icon.
bool SessionHasStatusNotifierHost() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.interface()->isServiceRegistered(watcher)) return false;
    QDBusInterface host(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    return host.isValid() && host.property("IsStatusNotifierHostRegistered").toBool();
}

[[noreturn]] void ExitNow() {
    // The keepers' transfers are refused from now on, so their threads end
    // at once; then ending the link writes what the helper library's log
    // still keeps (no keeper is inside a transfer any more).
    StopLinkTraffic();
    if (LumenToneKeeperForm != nullptr && LumenToneKeeperForm->LumenToneKeeperFrame1 != nullptr)
        LumenToneKeeperForm->LumenToneKeeperFrame1->EndKeeping();
    StopMonitorLink();
    std::fflush(nullptr);
    ::_exit(0);
}

// A plain widget is a client area to screen readers; the main window is the
// program's frame, showing what is on the screen as the panel's containers do.
QAccessibleInterface* FormAccessibleFactory(const QString& className, QObject* object) {
    if (className == u"TLumenToneKeeperForm" && object && object->isWidgetType())
        return new TShownChildrenAccessible(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

void SetWindowColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

TLumenToneKeeperForm::TrayAvailability TLumenToneKeeperForm::SystemTrayAvailable = &DesktopHasTray;
TLumenToneKeeperForm::TrayAvailability TLumenToneKeeperForm::StatusNotifierTray = &SessionHasStatusNotifierHost;
TLumenToneKeeperForm::ProcessExit TLumenToneKeeperForm::EndProcessAtOnce = &ExitNow;

TLumenToneKeeperForm::TLumenToneKeeperForm(QWidget* Owner, std::chrono::milliseconds splashTime)
    : QWidget(Owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("LumenToneKeeperForm"));
    QAccessible::installFactory(&FormAccessibleFactory);
    // A request to end the application (the updater offer, the end of the
    // session) closes this window for real instead of hiding it.
    qApp->installEventFilter(this);
    CreateComponents();

    LTKGreetingForm = new TLTKGreetingForm(nullptr);
    ShowSplash(splashTime);
    delete LTKGreetingForm;
    LTKGreetingForm = nullptr;

    TStyleManager::TrySetStyle(VelkStyleName, true);
    LumenToneKeeperFrame1->LumenToneKeeperPageControl->SetOwnerDraw(true);
    GoHide();
    UpdatePopUpMenuItem();
}

TLumenToneKeeperForm::~TLumenToneKeeperForm() {
    if (LumenToneKeeperForm == this) LumenToneKeeperForm = nullptr;
    AutoMinizeTimer->SetEnabled(false);
    AutoCheckBlackListTimer->SetEnabled(false);
    // The panel goes first, as the window's first component: it stops the
    // monitor link while the rest of the window still exists.
    delete LumenToneKeeperFrame1;
    LumenToneKeeperFrame1 = nullptr;
}

void TLumenToneKeeperForm::CreateComponents() {
    setWindowTitle(MainWindowTitle);
    setWindowIcon(ProgramIcon());
    setFixedSize(ClientWidth, ClientHeight);
    setWindowOpacity(WindowOpacity);
    SetWindowColor(this, WindowColor);
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    setFont(font);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The panel's constructor is the system's start-up; it runs before the
    // tray icon, the menu and the timers exist.
    LumenToneKeeperFrame1 = new TLumenToneKeeperFrame(this);
    LumenToneKeeperFrame1->setObjectName(QStringLiteral("LumenToneKeeperFrame1"));
    LumenToneKeeperFrame1->setGeometry(0, 0, ClientWidth, ClientHeight);
    SetWindowColor(LumenToneKeeperFrame1, FrameColor);
    BindPanelForwarders();
    WatchDisplaysAndSleep();

    // The native window exists, hidden, from now on: the single-instance
    // test of a second copy looks for its title.
    (void)winId();

    LumenToneKeeperCTrayIcon = new QSystemTrayIcon(ProgramIcon(), this);
    LumenToneKeeperCTrayIcon->setObjectName(QStringLiteral("LumenToneKeeperCTrayIcon"));
    CreateTrayMenu();
    LumenToneKeeperCTrayIcon->setContextMenu(TrayIconPopupMenu);
    // Asked as Qt asks when it picks its kind of tray icon, at its creation.
    statusNotifierTray_ = StatusNotifierTray();
    connect(LumenToneKeeperCTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { TrayIconActivated(reason); });
    // What the program is doing, at a glance: the icon's tooltip and the
    // notices when the display stops or starts answering.
    new TrayToolTip(LumenToneKeeperCTrayIcon, LumenToneKeeperFrame1);
    new DisplayNotices(LumenToneKeeperCTrayIcon, LumenToneKeeperFrame1);
    LumenToneKeeperCTrayIcon->show();

    // Without a notification area the window is all there is: F1 is the way
    // to the help there (and a shortcut wherever the window is shown).
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("HelpShortcut"));
    connect(help, &QShortcut::activated, this, [this] { RunGuarded([&] { HelpMenuItemClick(this); }); });

    AutoMinizeTimer = new TTimer(this);
    AutoMinizeTimer->setObjectName(QStringLiteral("AutoMinizeTimer"));
    AutoMinizeTimer->SetInterval(AutoMinizeInterval);
    AutoMinizeTimer->OnTimer = [this](QObject* sender) { AutoMinizeTimerTimer(sender); };
    AutoMinizeTimer->SetEnabled(true);

    AutoCheckBlackListTimer = new TTimer(this);
    AutoCheckBlackListTimer->setObjectName(QStringLiteral("AutoCheckBlackListTimer"));
    AutoCheckBlackListTimer->SetInterval(BlackListInterval);
    AutoCheckBlackListTimer->OnTimer = [this](QObject* sender) { AutoCheckBlackListTimerTimer(sender); };
    // The display server tells when the black-listed program's window comes,
    // on a connection kept open; asking it afresh every 20 s (a connection
    // and a walk of the whole window tree each time) remains only where it
    // cannot tell.
    BlackListWatch = new WindowTitleWatch(BlackListedWindowTitle, this);
    connect(BlackListWatch, &WindowTitleWatch::Appeared, this, [] { EndProcessAtOnce(); });
    AutoCheckBlackListTimer->SetEnabled(!BlackListWatch->Watching());
}

void TLumenToneKeeperForm::BindPanelForwarders() {
    TLumenToneKeeperFrame* frame = LumenToneKeeperFrame1;
    frame->ColorChangeRadioGroup->OnClick = [this](QObject* s) { LumenToneKeeperFrame1ColorChangeRadioGroupClick(s); };
    const TNotifyEvent boxes = [this](QObject* s) { LumenToneKeeperFrame1ManualChangeCheckBoxClick(s); };
    frame->Lux1CheckBox->OnClick = boxes;
    frame->Lux64CheckBox->OnClick = boxes;
    frame->Lux350CheckBox->OnClick = boxes;
    frame->Lux1ComboBox->OnChange = [this](QObject* s) { LumenToneKeeperFrame1Lux1ComboBoxChange(s); };
    frame->Lux64ComboBox->OnChange = [this](QObject* s) { LumenToneKeeperFrame1Lux64ComboBoxChange(s); };
    frame->Lux350ComboBox->OnChange = [this](QObject* s) { LumenToneKeeperFrame1Lux350ComboBoxChange(s); };
}

// Hot-plug and resume make the panel look for its display afresh; without
// udev or a system bus the panel's own probes still find it.
void TLumenToneKeeperForm::WatchDisplaysAndSleep() {
    auto* displays = new DisplayChangeWatch(this);
    connect(displays, &DisplayChangeWatch::Changed, LumenToneKeeperFrame1, &TLumenToneKeeperFrame::DisplaysChanged);
    auto* sleep = new SleepWatch(this);
    connect(sleep, &SleepWatch::Resumed, LumenToneKeeperFrame1, &TLumenToneKeeperFrame::SystemResumed);
}

void TLumenToneKeeperForm::ShowSplash(std::chrono::milliseconds splashTime) {
    QElapsedTimer shown;
    shown.start();
    LTKGreetingForm->show();
    // Let the window system map the splash (nothing the user does is taken),
    // then hold it there without handling anything, as the start-up does.
    while (splashTime.count() > 0 && shown.elapsed() < SplashExposeBound &&
           !(LTKGreetingForm->windowHandle() && LTKGreetingForm->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    LTKGreetingForm->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto rest = splashTime - std::chrono::milliseconds(shown.elapsed());
    // A signal to end cuts the wait short, so that the program ends within a
    // second at every moment of its start.
    if (rest.count() > 0) SleepUnlessTerminationSignal(int(rest.count()));
}

void TLumenToneKeeperForm::GoHide() {
    if (!SystemTrayAvailable()) {
        ShowInsteadOfHiding();
        return;
    }
    // Hidden means withdrawn, never minimised as well: on X11 a minimised
    // state set on (or left on) a hidden window stays in its hints, and the
    // window manager then takes the next map as iconic, so the window would
    // come back as an icon instead of on the screen. A minimise from the
    // window manager is undone before the window goes.
    hiding_ = true;
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
    hiding_ = false;
}

// Without a notification area nothing would lead back to a hidden window.
void TLumenToneKeeperForm::ShowInsteadOfHiding() {
    hiding_ = true;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    hiding_ = false;
}

bool TLumenToneKeeperForm::WndProc(uint32_t message, uintptr_t wParam) {
    if (!IsHideIntoTrayCommand(message, wParam)) return false;
    if (wParam == SC_CLOSE && !SystemTrayAvailable()) {
        // The close box is then the only way out: it ends the program as
        // "Exit" does.
        CloseMenuItemClick(this);
        return true;
    }
    GoHide();
    return true;
}

bool TLumenToneKeeperForm::eventFilter(QObject* watched, QEvent* event) {
    // Every request to end the application (a termination signal, the end of
    // the session, the updater offer) ends it as "Exit" does.
    if (watched == qApp && event->type() == QEvent::Quit) EndProgram();
    return QWidget::eventFilter(watched, event);
}

void TLumenToneKeeperForm::EndProgram() {
    closing_ = true;
    // The keepers end first (the brightness asked last goes out), then the
    // link refuses every transfer.
    LumenToneKeeperFrame1->EndKeeping();
    StopLinkTraffic();
}

void TLumenToneKeeperForm::closeEvent(QCloseEvent* event) {
    // A close the program did not ask for is the close box, Alt+F4 or the
    // window manager's close: SC_CLOSE. One it asked for ("Exit", a failed
    // start-up step, the end of the application or of the desktop session)
    // ends the program.
    const bool closeCommand = !closing_ && !qApp->isSavingSession();
    if (closeCommand) {
        RunGuarded([&] { WndProc(WM_SYSCOMMAND, SC_CLOSE); });
        // Without a notification area the command was "Exit": this very
        // close then goes through.
        if (!closing_) {
            event->ignore();
            return;
        }
    }
    EndProgram();
    event->accept();
    QCoreApplication::exit(0);
}

void TLumenToneKeeperForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || hiding_ || closing_) return;
    if (windowState() & Qt::WindowMinimized) RunGuarded([&] { WndProc(WM_SYSCOMMAND, SC_MINIMIZE); });
}

void TLumenToneKeeperForm::CloseMainWindow() {
    closing_ = true;
    close();
}

// An XEmbed tray reports a double-click; a StatusNotifierItem tray reports
// its Activate (the left click) as a single Trigger and never a double-click,
// while on an XEmbed tray a Trigger is only the first click of a double-click.
void TLumenToneKeeperForm::TrayIconActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        break;
    case QSystemTrayIcon::Trigger:
        if (statusNotifierTray_) break;
        return;
    default:
        return;
    }
    RunGuarded([&] { LumenToneKeeperCTrayIconRestore(LumenToneKeeperCTrayIcon); });
}

void TLumenToneKeeperForm::LumenToneKeeperCTrayIconRestore(QObject* Sender) {
    Q_UNUSED(Sender);
    hiding_ = true;
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    hiding_ = false;
    raise();
    activateWindow();
    // Wherever the window is (on another desktop or workspace, under other
    // windows), it comes to the user; where the desktop would not let it,
    // it is at least marked as asking for attention.
    BringWindowToUser(windowHandle());
    QTimer::singleShot(AttentionDelay, this, [this] {
        if (isVisible() && !isActiveWindow()) QApplication::alert(this);
    });
}

void TLumenToneKeeperForm::AutoMinizeTimerTimer(QObject* Sender) {
    AutoMinizeTimer->SetEnabled(false);
    // Asked to end before the start-up step ran: no box, no mode.
    if (closing_) return;
    if (LumenToneKeeperFrame1->CheckIfMonitorIsValid() != 1) {
        CloseMainWindow();
        return;
    }
    GoHide();
    LumenToneKeeperFrame1->ShowStartUpNotices();
    LumenToneKeeperFrame1->AutoChangeColorStartTimerTimer(Sender);
}

void TLumenToneKeeperForm::AutoCheckBlackListTimerTimer(QObject* Sender) {
    Q_UNUSED(Sender);
    if (IsBlackListedProgramRunning() > 0) EndProcessAtOnce();
}
