// The real tray program on its own X desktop and the simulated display.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "DesktopSession.h"
#include "ProgramDesktopTest.h"
#include "TestApplication.h"

namespace {

using namespace std::chrono_literals;

// Runs the tray program as a separate process and judges it from outside: by its exit status, its
// X windows, the simulation's state values and the files it leaves. A test calls Begin for a new
// desktop and a simulated display, prepares windows or settings, and then starts the program. What
// matters is often that order, since some tests need the window or file in place before the start
// and others need it to appear afterwards.
const QString BlackListedTitle = QStringLiteral("Hue Workshop");
const QString X11Helper = QStringLiteral(LTK_TEST_BIN_DIR "/ltk_x11_helper");

class ProgramE2ETest : public ProgramDesktopTest {
protected:
    // Waits for the helper's first output and then for the title to show up in the window list.
    // The caller has to keep the returned pointer: destroying a QProcess kills its process, and
    // the window would go with it.
    std::unique_ptr<QProcess> OpenWindowTitled(const QString& title) {
        auto window = session->Start(X11Helper, {QStringLiteral("window"), title});
        EXPECT_TRUE(window->waitForReadyRead(20000));
        EXPECT_TRUE(WaitUntil([&] { return !session->Windows(title, false).isEmpty(); }, 10s));
        return window;
    }

    static bool Running(QProcess& program) {
        // The state is checked first because waitForFinished also returns false for a process that
        // is not running. The 1 ms wait lets Qt notice an end that it has not processed yet.
        return program.state() != QProcess::NotRunning && !program.waitForFinished(1);
    }
    // A program whose end the waits' event handling already saw has ended too.
    static bool Ended(QProcess& program, std::chrono::milliseconds limit) {
        return program.state() == QProcess::NotRunning || program.waitForFinished(int(limit.count()));
    }
};

TEST_F(ProgramE2ETest, SecondStartEndsAtOnceWhileTheFirstRunsHidden) {
    Begin(true, VelkDisplay);
    QProcess& first = session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));
    EXPECT_TRUE(session->Windows(MainTitle, true).isEmpty()) << "the main window should be hidden in the tray";
    const QString linkStarts = session->StateValue("InstallDriverCalls", "Simulation");

    QElapsedTimer clock;
    clock.start();
    QProcess& second = session->StartProgram();
    ASSERT_TRUE(Ended(second, 20s));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // It ended before its splash would have gone (2.5 s) and without the link.
    EXPECT_LT(clock.elapsed(), 2500);
    // The same count as before the second start means that the second process did not start the
    // link, whatever the count was.
    EXPECT_EQ(session->StateValue("InstallDriverCalls", "Simulation"), linkStarts);
    EXPECT_TRUE(Running(first));
}

TEST_F(ProgramE2ETest, BlackListedWindowOpenedWhileRunningEndsTheProgram) {
    Begin(true, VelkDisplay);
    QDir().mkpath(session->Path("home/.config/lumen-tone-keeper"));
    session->WriteFile(session->SettingsFile(), "[CurrentUserSettings]\nColorMode=0\n");  // automatic
    QProcess& program = session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));

    const auto window = OpenWindowTitled(BlackListedTitle);
    ASSERT_TRUE(Ended(program, 25s)) << "still running 25 s after Hue Workshop opened";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString messages = session->StateValue("Messages");
    QThread::msleep(1500);  // one automatic turn and more
    // Both values are read after the program has ended, so a difference could only come from
    // something that still talks to the display.
    EXPECT_EQ(session->StateValue("Messages"), messages) << "the display still received messages";
    EXPECT_TRUE(session->ReadFile(session->SettingsFile()).contains("ColorMode=0\n"));
}

// The display server tells the running program of the new title at once,
// long before a 20-second look would have come.
TEST_F(ProgramE2ETest, AWindowRenamedToHueWorkshopEndsTheProgramAtOnce) {
    Begin(true, VelkDisplay);
    QProcess& program = session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));
    const auto window = OpenWindowTitled(QStringLiteral("Notes"));
    // The id is taken while the title is still Notes; the rename below needs it to address this
    // very window.
    const QStringList ids = session->Windows(QStringLiteral("Notes"), false);
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_FALSE(Ended(program, 500ms)) << "ended for a window of another title";

    QElapsedTimer clock;
    clock.start();
    session->Run("xdotool", {"set_window", "--name", BlackListedTitle, ids.first()});
    ASSERT_TRUE(Ended(program, 10s)) << "still running 10 s after a window was renamed to Hue Workshop";
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(ProgramE2ETest, StartWhileHueWorkshopOrAnyWindowWithOurTitleExistsEndsWithoutStartingTheLink) {
    // Each round gets a desktop of its own, and the helper's window is closed at the end of the
    // round, so the first title cannot influence the second.
    for (const QString& title : {BlackListedTitle, MainTitle}) {
        SCOPED_TRACE(title.toStdString());
        Begin(false, VelkDisplay);
        const auto window = OpenWindowTitled(title);
        QProcess& program = session->StartProgram();
        ASSERT_TRUE(Ended(program, 20s));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(session->SimulationFile() + ".state")) << "the monitor link was started";
        EXPECT_FALSE(QDir(session->Path("home/.config/lumen-tone-keeper")).exists()) << "the panel was created";
        // For the program's own title the one window found is the helper's; for the other title
        // none may exist.
        EXPECT_EQ(session->Windows(MainTitle, false).size(), title == MainTitle ? 1 : 0);
    }
}

TEST_F(ProgramE2ETest, NoVelkDisplayShowsTheMessageAndEndsOnceItIsClosed) {
    Begin(false, OtherDisplay);  // the tray icon would carry the message box's title too
    QProcess& program = session->StartProgram();
    QStringList boxes;
    // The assignment inside the condition keeps the ids from the poll that succeeded, for use once
    // the wait is over.
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = session->MessageBoxes()).isEmpty(); }, StartUpLimit));
    QThread::msleep(500);
    EXPECT_TRUE(Running(program)) << "ended before the message was closed";

    // The key press goes to whichever window has the focus, so the box must have it first.
    session->Run("xdotool", {"windowfocus", "--sync", boxes.first()});
    session->Run("xdotool", {"key", "Return"});
    ASSERT_TRUE(Ended(program, 20s)) << "still running after the message was closed";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(session->StateValue("MatrixWrites").toInt(), 0) << "a colour matrix went to a display of another maker";
}

TEST_F(ProgramE2ETest, SettingsThatCannotBeWrittenAreToldInABoxAndTheProgramRunsOn) {
    Begin(false, VelkDisplay);
    // A file where the settings folder should be: the settings cannot be written.
    QDir().mkpath(session->Path("home/.config"));
    session->WriteFile(session->Path("home/.config/lumen-tone-keeper"), "not a folder");
    QProcess& program = session->StartProgram();
    QStringList boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = session->MessageBoxes()).isEmpty(); }, StartUpLimit));
    // The box is still open here, so the start has to complete without waiting for an answer to
    // it.
    EXPECT_TRUE(WaitUntil([&] { return session->StartedUp(); }, 10s)) << "the display was not kept";

    session->Run("xdotool", {"windowfocus", "--sync", boxes.first()});
    session->Run("xdotool", {"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return session->Windows(MessageBoxTitle, true).isEmpty(); }, 10s));
    EXPECT_FALSE(Ended(program, 1s)) << "the program ended with the box";
    program.terminate();
    ASSERT_TRUE(Ended(program, 10s));
    // An unhandled SIGTERM would be reported as a crash exit; NormalExit shows that the program
    // left by its own path.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
