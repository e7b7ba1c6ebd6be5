#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <atomic>

#include <QAccessible>

#include "FormTestFixture.h"
#include "LTKGreetingFormUnit.h"
#include "SystemCommandFilter.h"
#include "TerminationSignals.h"
#include "WindowSearch.h"

#include <csignal>

namespace {

TEST(SystemCommandFilter, OnlyExactCloseAndMinimiseHideIntoTheTray) {
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        bool hides;
    };
    const Case cases[] = {
        {WM_SYSCOMMAND, SC_CLOSE, true},          {WM_SYSCOMMAND, SC_MINIMIZE, true}, {WM_SYSCOMMAND, 0xF061, false},
        {WM_SYSCOMMAND, 0xF021, false},           {WM_SYSCOMMAND, 0xF030, false},     {WM_SYSCOMMAND, 0xF120, false},
        {0x0010 /* WM_CLOSE */, SC_CLOSE, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHideIntoTrayCommand(c.message, c.wParam), c.hides) << std::hex << c.message << " " << c.wParam;
}

TEST_F(FormTest, CreationLeavesTheTitledWindowHiddenInTheTray) {
    StartForm();
    EXPECT_FALSE(form->isVisible());
    // Withdrawn, not minimised: a window manager would map it iconic next.
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    ASSERT_NE(form->windowHandle(), nullptr);  // a second copy must find it
    EXPECT_EQ(form->windowHandle()->title(), "Velk - Lumen Tone Keeper");
    EXPECT_EQ(form->size(), QSize(695, 417));
    EXPECT_EQ(form->LumenToneKeeperFrame1->geometry(), QRect(0, 0, 695, 417));
    EXPECT_NEAR(form->windowOpacity(), 244.0 / 255.0, 0.01);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->AutoMinizeTimer->Enabled());
    EXPECT_EQ(form->AutoMinizeTimer->Interval(), 1000);
    // The timer looks for the black-listed program only where the display
    // server cannot tell of its window.
    ASSERT_NE(form->BlackListWatch, nullptr);
    EXPECT_NE(form->AutoCheckBlackListTimer->Enabled(), form->BlackListWatch->Watching());
    EXPECT_EQ(form->AutoCheckBlackListTimer->Interval(), 20000);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Velk LTK");
    EXPECT_FALSE(Panel().Keepers().Mode().has_value()) << "a mode before the start-up step";
}

// Screen readers see the main window as the program's frame, and desktops
// show the splash under the program's name.
TEST_F(FormTest, TheMainWindowIsAFrameAndTheSplashCarriesTheProgramsName) {
    StartForm();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Velk - Lumen Tone Keeper");

    TLTKGreetingForm splash(nullptr);
    EXPECT_EQ(splash.windowTitle(), "Lumen Tone Keeper");
    EXPECT_EQ(splash.objectName(), "LTKGreetingForm");
}

TEST_F(FormTest, RestoreShowsTheWindowAndCloseOrMinimiseHideItAgain) {
    StartForm();
    form->LumenToneKeeperCTrayIconRestore(form->LumenToneKeeperCTrayIcon);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);

    form->windowHandle()->close();    // as the close box or Alt+F4 deliver it
    EXPECT_FALSE(form->isVisible());  // hidden into the tray, not closed
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);

    form->LumenToneKeeperCTrayIconRestore(form->LumenToneKeeperCTrayIcon);
    form->setWindowState(Qt::WindowMinimized);  // the window manager's minimise
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    form->LumenToneKeeperCTrayIconRestore(form->LumenToneKeeperCTrayIcon);
    EXPECT_TRUE(form->isVisible());
    form->GoHide();

    form->LumenToneKeeperCTrayIconRestore(form->LumenToneKeeperCTrayIcon);
    EXPECT_FALSE(form->WndProc(WM_SYSCOMMAND, 0xF061));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->WndProc(WM_SYSCOMMAND, SC_MINIMIZE));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Panel().ColorMode.Stored(), 2);  // nothing of this touched the mode
}

TEST_F(FormTest, TrayActivationRestoresByTheKindOfTray) {
    struct Case {
        bool statusNotifier;
        QSystemTrayIcon::ActivationReason reason;
        bool restores;
    };
    // On an XEmbed tray a Trigger is the first click of a double-click; a
    // StatusNotifierItem tray sends its Activate as a Trigger and nothing else.
    const Case cases[] = {
        {false, QSystemTrayIcon::DoubleClick, true}, {false, QSystemTrayIcon::Trigger, false},
        {false, QSystemTrayIcon::Context, false},    {true, QSystemTrayIcon::Trigger, true},
        {true, QSystemTrayIcon::DoubleClick, true},  {true, QSystemTrayIcon::Context, false},
        {true, QSystemTrayIcon::MiddleClick, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status notifier " << c.statusNotifier << ", reason " << int(c.reason));
        statusNotifierTray = c.statusNotifier;
        StartForm();
        emit form->LumenToneKeeperCTrayIcon->activated(c.reason);
        EXPECT_EQ(form->isVisible(), c.restores);
        form.reset();
    }
}

TEST_F(FormTest, WithoutNotificationAreaTheWindowStaysShownAndItsCloseBoxExits) {
    WriteSettings("[CurrentUserSettings]\nColorMode=97\n");
    trayAvailable = false;
    StartForm();
    EXPECT_TRUE(form->isVisible());
    form->AutoMinizeTimer->OnTimer(form->AutoMinizeTimer);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->WndProc(WM_SYSCOMMAND, SC_MINIMIZE));
    EXPECT_TRUE(form->isVisible());

    QTimer::singleShot(0, [this] { form->windowHandle()->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);  // the same path as "Exit"
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Panel().ColorMode.Stored(), 2);
    EXPECT_EQ(StoredColorMode(), "97");
}

TEST_F(FormTest, StartUpStepChecksTheDisplayThenStartsTheStoredMode) {
    WriteSettings("[CurrentUserSettings]\nColorMode=193\n");
    StartForm();
    form->AutoMinizeTimer->OnTimer(form->AutoMinizeTimer);
    EXPECT_FALSE(form->AutoMinizeTimer->Enabled());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(WaitForMatrices(1));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bus.MatrixCount(), 1u);  // the stored preset, applied once
}

TEST_F(FormTest, StartUpStepWithoutVelkDisplayShowsTheMessageAndCloses) {
    bus.displays = {FakeDisplay{"DEL", 0x1234, "DELL U2720Q", "X1"}};
    StartForm();
    form->AutoMinizeTimer->OnTimer(form->AutoMinizeTimer);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].second, "Failed to find any of the supported Velk displays.");
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Panel().KeptDisplays().empty());
    EXPECT_EQ(bus.MatrixCount(), 0u);
}

TEST_F(FormTest, QuitRequestClosesTheWindowForReal) {
    StartForm();
    form->LumenToneKeeperCTrayIconRestore(nullptr);
    // As the updater offer ends the application: the loop must return
    // although a close from the window manager would only hide.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormTest, QuitDuringASensorReadOfTheAutomaticModeEndsAtOnceAfterTheReadingUnderWay) {
    // On the real link clock: the reading under way takes its real pauses,
    // so a turn cannot slip in before the quit is handled.
    SetLinkTimeScale(1);
    WriteSettings("[CurrentUserSettings]\nColorMode=0\n");
    StartForm();
    std::atomic<int> writesAtQuit = -1;
    int writesAtEnd = -1;
    QElapsedTimer sinceQuit;
    // As the updater offer, a signal or the end of the session ask, in the
    // middle of the second turn's sensor read (on the keeper's thread).
    bus.onSensorRead = [&](int read) {
        if (read != 5) return;
        writesAtQuit = bus.writes;
        sinceQuit.start();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.get(), [&] { writesAtEnd = bus.Writes(); });
    QTimer::singleShot(0, [this] { form->AutoMinizeTimer->OnTimer(form->AutoMinizeTimer); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ASSERT_GE(writesAtQuit, 0);
    EXPECT_LT(sinceQuit.elapsed(), 1000);
    // The reading's two channels left, and nothing after the keepers ended.
    EXPECT_LE(writesAtEnd - writesAtQuit, 2) << "the display received more than the reading under way";
    EXPECT_FALSE(WaitUntil([&] { return bus.Writes() != writesAtEnd; }, std::chrono::milliseconds(200)))
        << "the display received more after the program ended";
    EXPECT_TRUE(Panel().DisplayPresent()) << "the cut-short reading told of an absence";
    EXPECT_EQ(StoredColorMode(), "0");
}

TEST_F(FormTest, TerminationSignalEndsTheProgramThroughItsLoop) {
    WriteSettings("[CurrentUserSettings]\nColorMode=97\n");
    StartForm();
    QuitOnTerminationSignals(form.get());
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(StoredColorMode(), "97");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
}

}  // namespace
