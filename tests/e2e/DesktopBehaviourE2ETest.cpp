// The real tray program on the desktops people use: ending it by signal,
// a StatusNotifierItem tray, a real window manager, message boxes that leave
// the tray working, no display server at all, and the help.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <functional>

#include "DesktopSession.h"
#include "ProgramDesktopTest.h"
#include "TestApplication.h"

namespace {

using namespace std::chrono_literals;

// Drives the built program from outside, as a desktop would: with X input through xdotool, D-Bus
// calls through dbus-send, and process signals. Each test calls Begin before it uses `session`,
// then prepares files, variables, bus or window manager, and only then starts the program, because
// a process keeps the environment it was started with. The program runs on its own, so results are
// polled with WaitUntil from the window list, the simulated display's state file, stderr or the
// exit status.
const QString X11Helper = QStringLiteral(LTK_TEST_BIN_DIR "/ltk_x11_helper");
const QString WatcherStandIn = QStringLiteral(LTK_TEST_BIN_DIR "/ltk_sni_watcher");

// All zero when xdotool printed no geometry, for example for a window that closed in between.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The helpers keep no results: each call asks the desktop again, so an answer can be outdated at
// once and belongs inside WaitUntil when the program may still be changing it.
class DesktopBehaviourE2ETest : public ProgramDesktopTest {
protected:
    // Call it between Begin and StartProgram, so that the program finds the mode at its start. It
    // replaces the whole settings file.
    void StoreColorMode(int colorMode) {
        // WriteFile creates no folders and reports no failure, so without this the mode would
        // silently not be stored.
        QDir().mkpath(QFileInfo(session->SettingsFile()).path());
        session->WriteFile(session->SettingsFile(),
                           "[CurrentUserSettings]\nColorMode=" + QByteArray::number(colorMode) + "\n");
    }
    // Reads 0 while the state file or the key does not exist yet, as an empty string converts to
    // 0.
    int Messages() const { return session->StateValue("Messages").toInt(); }
    int SensorQueries() const { return session->StateValue("SensorQueries").toInt(); }
    // Counts mapped windows only: a main window hidden in the tray still exists but is not shown.
    bool MainWindowShown() const { return !session->Windows(MainTitle, true).isEmpty(); }
    // Trimmed because the newline after the id would make every comparison with an id from Windows
    // fail.
    QString ActiveWindow() const { return QString::fromLatin1(session->Run("xdotool", {"getactivewindow"})).trimmed(); }

    // With --shell xdotool prints one NAME=value per line, so "WIDTH=24" sets width to 24. Other
    // names are passed over, and a missing line leaves its field 0.
    Geometry GeometryOf(const QString& window) const {
        Geometry g;
        const QStringList lines =
            QString::fromLatin1(session->Run("xdotool", {"getwindowgeometry", "--shell", window})).split('\n');
        for (const QString& line : lines) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X=")) g.x = value.toInt();
            if (line.startsWith("Y=")) g.y = value.toInt();
            if (line.startsWith("WIDTH=")) g.width = value.toInt();
            if (line.startsWith("HEIGHT=")) g.height = value.toInt();
        }
        return g;
    }
    // The program's mapped windows (its boxes, menus and tray icon too).
    QStringList ProgramWindows() const {
        // xdotool searches by regular expression, so the anchors keep longer names out. Skipping
        // empty parts makes an empty answer count as no windows instead of one.
        return QString::fromLatin1(
                   session->Run("xdotool", {"search", "--onlyvisible", "--classname", "^LumenToneKeeperProject1$"}))
            .split('\n', Qt::SkipEmptyParts);
    }
    // The tray icon: the program's small mapped window.
    QString TrayIcon() const {
        for (const QString& window : ProgramWindows()) {
            const Geometry g = GeometryOf(window);
            // The lower bound drops 1-pixel windows and the zero geometry of a window that has
            // gone; the upper ones drop boxes and the main window. A 24 by 24 icon passes, a 300
            // wide box does not.
            if (g.width > 1 && g.width <= 64 && g.height <= 64) return window;
        }
        return {};
    }
    // Button 1 is the left one and 3 the right; `clicks` 2 makes a double-click. The place is read
    // anew for each call, as a tray may move its icons.
    void ClickTrayIcon(const QString& icon, int button, int clicks) const {
        const Geometry g = GeometryOf(icon);
        // The icon's centre: an icon at x 100 with width 24 is clicked at 112.
        session->Run("xdotool", {"mousemove", QString::number(g.x + g.width / 2), QString::number(g.y + g.height / 2)});
        // Lets the pointer's arrival be handled before the click comes.
        QThread::msleep(200);
        session->Run("xdotool",
                     {"click", "--repeat", QString::number(clicks), "--delay", "60", QString::number(button)});
    }
    // A picture of the screen for a person to look at: in $LTK_E2E_SHOTS, or
    // in e2e-screenshots in the build's test folder.
    void Screenshot(const QString& name) const {
        QString folder = qEnvironmentVariable("LTK_E2E_SHOTS");
        if (folder.isEmpty()) folder = QStringLiteral(LTK_TEST_BIN_DIR "/e2e-screenshots");
        QDir().mkpath(folder);
        // The helper's output is not looked at, so a picture that fails does not fail the test.
        session->Run(X11Helper, {"grab", folder + '/' + name + ".png"});
    }

    // The state alone may be stale, since QProcess notices an exit only when it handles events;
    // the 1 ms wait makes it look. The state has to be tested first, because waitForFinished also
    // returns false for a process that had already ended, which would then pass for running.
    static bool Running(QProcess& program) {
        return program.state() != QProcess::NotRunning && !program.waitForFinished(1);
    }
};

TEST_F(DesktopBehaviourE2ETest, TerminationSignalsEndTheProgramWithinASecondInAutomaticAndManualMode) {
    struct Case {
        int signal;
        int colorMode;
    };
    const Case cases[] = {{SIGTERM, 0}, {SIGINT, 0}, {SIGHUP, 0}, {SIGTERM, 97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << ", ColorMode " << c.colorMode);
        Begin(true, VelkDisplay);
        StoreColorMode(c.colorMode);
        QProcess& program = session->StartProgram();
        // StartedUp is true after the first matrix, perhaps before the loop has come round again.
        // With one query for each of the four counts in the Sensor line, 12 queries are three
        // readings, so the signal meets a loop that is turning.
        if (c.colorMode == 0) {
            // The automatic loop turns: the sensor is read again and again.
            ASSERT_TRUE(WaitUntil([&] { return SensorQueries() >= 12; }, StartUpLimit));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));
        }

        QElapsedTimer clock;
        // Started before the signal is sent, so the time covers its delivery and the whole
        // shutdown.
        clock.start();
        ::kill(pid_t(program.processId()), c.signal);
        // The wait is ten times the allowed second, so that a slow end is reported with its real
        // duration by the next check instead of as a bare timeout.
        ASSERT_TRUE(program.waitForFinished(10000)) << "still running 10 s after the signal";
        EXPECT_LT(clock.elapsed(), 1000) << "took " << clock.elapsed() << " ms";
        // QProcess reports a process killed by a signal's default action as CrashExit. NormalExit
        // with code 0 therefore shows that the program handled the signal and ended by itself.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        // Taken once the process has ended: anything it left behind that still talks to the
        // display would raise the count during the pause.
        const int messages = Messages();
        QThread::msleep(700);  // more than one automatic turn's wait
        EXPECT_EQ(Messages(), messages) << "the display still received messages";
        EXPECT_TRUE(
            session->ReadFile(session->SettingsFile()).contains("ColorMode=" + QByteArray::number(c.colorMode) + "\n"))
            << "the stored mode changed";
    }
}

TEST_F(DesktopBehaviourE2ETest, ActivateOnAStatusNotifierItemTrayShowsTheWindow) {
    // Without a notification area the StatusNotifierItem is the only tray the program can use.
    Begin(false, VelkDisplay);
    // The order matters: the bus first, then the watcher on it, then the program, which inherits
    // the bus address.
    ASSERT_TRUE(session->StartSessionBus()) << "no private dbus-daemon";
    const auto watcher = session->Start(WatcherStandIn, {});
    ASSERT_TRUE(watcher->waitForReadyRead(10000));
    // Only after this line is the program started, so that the watcher is up before it.
    ASSERT_EQ(watcher->readLine().trimmed(), "ready");

    QProcess& program = session->StartProgram();
    QByteArray item;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // No event loop runs here, so the pipe is read only during such a wait. The line may
            // arrive in pieces; they are gathered until the newline shows it is whole.
            watcher->waitForReadyRead(10);
            item += watcher->readAll();
            return item.contains('\n');
        },
        StartUpLimit))
        << "the program registered no StatusNotifierItem";
    ASSERT_TRUE(item.startsWith("item "));
    // Drops the five characters of "item " and the newline: "item :1.5" gives ":1.5", the bus name
    // that dbus-send calls below.
    const QString service = QString::fromUtf8(item.mid(5).trimmed());
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));
    // Checked after StartedUp, which requires the window to exist; earlier, a window not yet
    // created would pass for a hidden one.
    EXPECT_FALSE(MainWindowShown()) << "the window should be hidden in the tray";

    // What the tray sends on a left click.
    session->Run("dbus-send", {"--session", "--type=method_call", "--dest=" + service, "/StatusNotifierItem",
                               "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"});
    EXPECT_TRUE(WaitUntil([&] { return MainWindowShown(); }, 10s)) << "Activate did not show the window";
    EXPECT_TRUE(Running(program));
}

TEST_F(DesktopBehaviourE2ETest, UnderAWindowManagerEveryRestoreAfterACloseShowsAndActivatesTheWindow) {
    Begin(false, VelkDisplay);
    // Comes before the program because its tray is the only one here: Begin was told to give no
    // notification area.
    ASSERT_TRUE(session->StartWindowManager()) << "icewm did not come up";
    QProcess& program = session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));
    QString icon;
    ASSERT_TRUE(WaitUntil([&] { return !(icon = TrayIcon()).isEmpty(); }, 20s)) << "no icon in IceWM's tray";
    // Mapped or not, since the window is still hidden in the tray. The id is compared in every
    // round, so the same window has to come back.
    const QString window = session->Windows(MainTitle, false).value(0);

    // The first round restores the window hidden since start-up; the second and third restore it
    // after a close.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ClickTrayIcon(icon, 1, 2);
        // Has to hold before Alt+F4 is sent, or the key would reach some other window or none.
        ASSERT_TRUE(WaitUntil([&] { return MainWindowShown(); }, 5s)) << "the double-click left the window unmapped";
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == window; }, 5s)) << "shown but not active";
        // Alt+F4 is the window manager's close, as its close box is.
        session->Run("xdotool", {"key", "--clearmodifiers", "alt+F4"});
        ASSERT_TRUE(WaitUntil([&] { return !MainWindowShown(); }, 5s)) << "the close did not hide the window";
        EXPECT_TRUE(Running(program));
    }
}

// The window left open on another desktop comes to the user's desktop, in
// front, on the bus's ShowWindow (what `ltkctl show` and a second start
// call) and on the tray icon's restore, as other tray programs' windows do.
TEST_F(DesktopBehaviourE2ETest, ShowAndTheTrayBringTheWindowFromAnotherDesktop) {
    Begin(false, VelkDisplay);
    ASSERT_TRUE(session->StartSessionBus()) << "no private dbus-daemon";
    ASSERT_TRUE(session->StartWindowManager()) << "icewm did not come up";
    QProcess& program = session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));
    QString icon;
    ASSERT_TRUE(WaitUntil([&] { return !(icon = TrayIcon()).isEmpty(); }, 20s)) << "no icon in IceWM's tray";
    const QString window = session->Windows(MainTitle, false).value(0);
    // Returns the answer as trimmed text, so desktop numbers are compared as strings below.
    const auto desktop = [&](const QStringList& arguments) {
        return QString::fromLatin1(session->Run("xdotool", arguments)).trimmed();
    };
    const auto showWindow = [&] {
        session->Run("dbus-send", {"--session", "--print-reply", "--dest=com.velk.LumenToneKeeper", "/LumenToneKeeper",
                                   "com.velk.LumenToneKeeper1.ShowWindow"});
    };
    // The window starts hidden, and it must be open on a desktop before it can be left behind on
    // one.
    showWindow();
    ASSERT_TRUE(WaitUntil([&] { return MainWindowShown() && ActiveWindow() == window; }, 10s));

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"ShowWindow", showWindow},
        {"the tray icon", [&] { ClickTrayIcon(icon, 1, 2); }},
    };
    // Goes up with each way: ShowWindow has to bring the window to desktop 1, the tray icon to
    // desktop 2. With one fixed number the second way would find the window already there.
    int other = 1;
    for (const auto& [how, bring] : ways) {
        SCOPED_TRACE(how);
        // The user goes to another desktop; the window stays where it was.
        const QString left = desktop({"get_desktop_for_window", window});
        session->Run("xdotool", {"set_desktop", QString::number(other)});
        ASSERT_TRUE(WaitUntil([&] { return desktop({"get_desktop"}) == QString::number(other); }, 5s));
        // Shows that the switch did not carry the window along; otherwise the check after bring()
        // would pass even if bring() did nothing.
        ASSERT_EQ(desktop({"get_desktop_for_window", window}), left);
        bring();
        EXPECT_TRUE(WaitUntil(
            [&] {
                return desktop({"get_desktop_for_window", window}) == QString::number(other) &&
                       ActiveWindow() == window;
            },
            10s))
            << "the window stayed on desktop " << desktop({"get_desktop_for_window", window}).toStdString()
            << ", the user is on " << other;
        ++other;
    }
    EXPECT_TRUE(Running(program));
}

TEST_F(DesktopBehaviourE2ETest, WhileABoxIsOpenTheTrayMenuStillOpens) {
    // The only display is of another maker, which makes the program open its box about finding no
    // supported one.
    Begin(true, OtherDisplay);
    // Separate channels let the test read stderr at the end; by default it is forwarded to the
    // test's own output.
    QProcess& program = session->StartProgram(QProcess::SeparateChannels);
    QString box;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const QString& w : session->MessageBoxes())
                if (GeometryOf(w).width > 64) box = w;
            return !box.isEmpty();
        },
        StartUpLimit));
    QString icon;
    ASSERT_TRUE(WaitUntil([&] { return !(icon = TrayIcon()).isEmpty(); }, 10s));
    QThread::msleep(300);
    Screenshot("no-display-box");

    const auto shown = [&] { return ProgramWindows().size(); };
    // The menu is recognised as one more mapped window. The count is taken after box and icon are
    // both up, or their own arrival would look like the menu.
    const int before = shown();
    ClickTrayIcon(icon, 3, 1);
    EXPECT_TRUE(WaitUntil([&] { return shown() > before; }, 5s)) << "the tray menu did not open while the box was open";
    Screenshot("tray-menu-beside-box");
    session->Run("xdotool", {"key", "Escape"});
    // Equality also covers the box: had Escape closed it together with the menu, the count would
    // be below `before`.
    EXPECT_TRUE(WaitUntil([&] { return shown() == before; }, 5s));

    // No window manager runs here to give the box the focus, so it is set by hand before Return is
    // sent.
    session->Run("xdotool", {"windowfocus", "--sync", box});
    session->Run("xdotool", {"key", "Return"});
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after the box was closed";
    EXPECT_EQ(program.exitCode(), 0);
    // The failure in the box is on stderr as well, as one line.
    EXPECT_TRUE(program.readAllStandardError().contains(
        "Lumen Tone Keeper: Failed to find any of the supported Velk displays.\n"));
}

// On the i2c buses instead of the simulated display, in a device folder of
// the test's own: with no i2c-dev node at all, or none this user may open (a
// folder in a node's place opens for no one, root included), the box says
// after the described text why and what to do.
TEST_F(DesktopBehaviourE2ETest, WithoutDisplayAccessTheNoDisplayBoxSaysWhyAndWhatToDo) {
    // Qt lists device nodes only with the System filter.
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("i2c-*")}, QDir::System).isEmpty())
        GTEST_SKIP() << "this machine has i2c buses, which the helper library would use";
    struct Case {
        const char* what;
        bool node;
        const char* hint;
    };
    const Case cases[] = {
        {"no node", false, "No I2C device (/dev/i2c-*) is present, so no display can be reached"},
        {"no node that opens", true, "You may not open any I2C device (/dev/i2c-*), so no display can be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(false, VelkDisplay);
        // Replaces the simulation file that the session's constructor set, and must come before
        // the start to have an effect.
        session->SetEnvironment("DDCHELPER_SIMULATION", "");
        const QString dev = session->Path("dev");
        // With `node` the path dev/i2c-0 is made as a folder, its parent included; otherwise dev
        // stays empty.
        QDir().mkpath(c.node ? dev + "/i2c-0" : dev);
        session->SetEnvironment("LTK_DEVICE_FOLDER", dev);

        QProcess& program = session->StartProgram(QProcess::SeparateChannels);
        EXPECT_TRUE(WaitUntil([&] { return !session->MessageBoxes().isEmpty(); }, StartUpLimit)) << "no box";
        // The box's text, on stderr as one line: the described text first
        // (a slow build may write it a moment after the box shows).
        QByteArray error;
        // The result is left unused on purpose: this only collects text up to the hint's last
        // words, and the checks below print what did arrive.
        WaitUntil(
            [&] {
                error += program.readAllStandardError();
                return error.contains("log out and log in again.\n");
            },
            10s);
        // The open box would keep the program waiting, so it is killed; what is still in the pipe
        // is read afterwards.
        program.kill();
        program.waitForFinished(10000);
        error += program.readAllStandardError();
        EXPECT_TRUE(error.contains(
            QByteArray("Lumen Tone Keeper: Failed to find any of the supported Velk displays. ") + c.hint))
            << error.constData();
        EXPECT_TRUE(error.contains("log out and log in again.\n")) << error.constData();
    }
}

TEST_F(DesktopBehaviourE2ETest, WithoutADisplayServerOneLineOnStderrAndStatusOne) {
    Begin(false, VelkDisplay);
    struct Case {
        const char* what;
        const char* display;  // nullptr: unset
    };
    const Case cases[] = {{"no DISPLAY", nullptr}, {"a display nobody serves", ":4091"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, so the removals leave the session's own environment as it is.
        QProcessEnvironment environment = session->Environment();
        environment.remove("DISPLAY");
        // Otherwise Qt could reach a Wayland desktop of the machine running the test.
        environment.remove("WAYLAND_DISPLAY");
        if (c.display) environment.insert("DISPLAY", c.display);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(LTK_BIN_DIR "/LumenToneKeeperProject1"), {});
        ASSERT_TRUE(program.waitForFinished(20000));
        // Qt by itself aborts when it can connect to no display, which would show here as
        // CrashExit.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "crashed (no core dump wanted)";
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray error = program.readAllStandardError();
        EXPECT_EQ(error.count('\n'), 1) << error.constData();
        EXPECT_TRUE(error.contains("needs a desktop")) << error.constData();
        // The helper library writes this file when it is used, so its absence shows that the
        // program gave up before turning to the display.
        EXPECT_FALSE(QFile::exists(session->SimulationFile() + ".state")) << "the monitor link was started";
    }
}

// Started through a link in another folder (as /usr/bin/lumen-tone-keeper
// from a terminal in $HOME) with no Help folder where it starts: Help opens
// the guide beside the program, as Language.ini is read from there.
TEST_F(DesktopBehaviourE2ETest, StartedThroughALinkElsewhereHelpOpensTheGuideBesideTheProgram) {
    Begin(false, VelkDisplay);  // no notification area: the main window stays shown
    const QString bin = session->Path("bin");
    QDir().mkpath(bin);
    session->WriteFile(bin + "/xdg-open",
                       "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(session->Path("opened")) + "'\n");
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    session->SetEnvironment("PATH", bin + ":/usr/bin:/bin");
    ASSERT_TRUE(QFile::link(DesktopSession::ProgramFile(), bin + "/lumen-tone-keeper"));
    // The program starts in the session folder, so with a Help folder there the test could not
    // tell which guide was found.
    ASSERT_FALSE(QFileInfo::exists(session->Path("Help")));
    const QString guide = QFileInfo(DesktopSession::ProgramFile()).path() + "/Help/Lumen_Tone_Keeper_UG-en.pdf";
    ASSERT_TRUE(QFileInfo::exists(guide)) << "the build typesets the guides beside the program";

    session->StartProgramAs(bin + "/lumen-tone-keeper");
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp() && MainWindowShown(); }, StartUpLimit));
    const QString window = session->Windows(MainTitle, true).value(0);
    session->Run("xdotool", {"windowfocus", "--sync", window});
    session->Run("xdotool", {"key", "F1"});

    EXPECT_TRUE(WaitUntil([&] { return !session->ReadFile(session->Path("opened")).isEmpty(); }, 10s))
        << "F1 did not open Help";
    const QString opened = QString::fromUtf8(session->ReadFile(session->Path("opened"))).trimmed();
    // toLocalFile gives an empty string for anything but a file: URL, so this checks the form
    // handed to the opener as well as the path.
    EXPECT_EQ(QUrl(opened).toLocalFile(), guide) << opened.toStdString();
    QThread::msleep(300);  // a box would come at once
    EXPECT_TRUE(session->MessageBoxes().isEmpty()) << "a box about the guide";
}

TEST_F(DesktopBehaviourE2ETest, F1InTheShownWindowOpensHelpAndNoPdfApplicationNamesTheGuide) {
    Begin(false, VelkDisplay);  // no notification area: the main window stays shown
    // An opener that finds no application, as xdg-open does then (status 3).
    const QString bin = session->Path("bin");
    QDir().mkpath(bin);
    session->WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" +
                                              QFile::encodeName(session->Path("opened")) +
                                              "'\necho 'xdg-open: no method available' >&2\nexit 3\n");
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    session->SetEnvironment("PATH", bin + ":/usr/bin:/bin");
    // The guide where Help looks for it: under the folder the program starts in.
    const QString guide = session->Path("Help/Lumen_Tone_Keeper_UG-en.pdf");
    QDir().mkpath(session->Path("Help"));
    session->WriteFile(guide, "%PDF-1.4\n");

    QProcess& program = session->StartProgram(QProcess::SeparateChannels);
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp() && MainWindowShown(); }, StartUpLimit));
    const QString window = session->Windows(MainTitle, true).value(0);
    session->Run("xdotool", {"windowfocus", "--sync", window});
    session->Run("xdotool", {"key", "F1"});

    EXPECT_TRUE(WaitUntil([&] { return session->ReadFile(session->Path("opened")).contains("UG-en.pdf"); }, 10s))
        << "F1 did not open Help";
    QString box;
    // value(0) gives an empty string when there is no box, so the condition simply stays false.
    ASSERT_TRUE(WaitUntil([&] { return !(box = session->MessageBoxes().value(0)).isEmpty(); }, 10s))
        << "no box about the missing PDF application";
    QThread::msleep(300);
    Screenshot("help-without-pdf-application");
    session->Run("xdotool", {"windowfocus", "--sync", box});
    session->Run("xdotool", {"key", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return session->MessageBoxes().isEmpty(); }, 10s));
    EXPECT_TRUE(Running(program));

    // Ends the program first, so that all it wrote to stderr is there to read.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    const QByteArray error = program.readAllStandardError();
    EXPECT_TRUE(error.contains("No application on this desktop opens PDF files")) << error.constData();
    EXPECT_TRUE(error.contains(guide.toUtf8())) << error.constData();
}

}  // namespace
