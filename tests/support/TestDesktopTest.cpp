// The test desktop the whole-program harnesses stand on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "TestApplication.h"
#include "TestDesktop.h"

namespace {

TEST(TestDesktop, KeepsTheCallersSessionOutAndStartsWhatIsAskedFor) {
    EnsureTestApplication(ApplicationKind::Core);
    // Two cases of a caller's variable: one the desktop must drop altogether, and one it must
    // replace with its own value.
    qputenv("LTK_UPDATE_SERVER", "http://caller.invalid");
    qputenv("XDG_DATA_HOME", "/caller/data");
    TestDesktopOptions options;
    options.notificationArea = true;
    options.windowManager = true;
    options.sessionBus = true;
    TestDesktop desktop(options);
    // The desktop copied the environment while it was constructed, so the planted values can go
    // now and do not reach later tests in this process.
    qunsetenv("LTK_UPDATE_SERVER");
    qunsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(desktop.Ready()) << "Xvfb, trayer, icewm or dbus-daemon missing";

    const QProcessEnvironment env = desktop.Environment();
    EXPECT_EQ(env.value("DISPLAY"), desktop.Display());
    EXPECT_EQ(env.value("HOME"), desktop.Home());
    EXPECT_EQ(env.value("XDG_DATA_HOME"), desktop.Home() + "/.local/share");
    EXPECT_FALSE(env.contains("LTK_UPDATE_SERVER"));
    // Checked after the tray, window manager and bus have started, so it also shows that none of
    // them has left a file in HOME by then. Hidden is needed for entries such as .config to count.
    EXPECT_TRUE(QDir(desktop.Home()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(QFileInfo(env.value("XDG_RUNTIME_DIR")).permissions() & 0x0077, 0);  // no group or other bits

    // The session bus answers on the address given to the desktop's programs.
    const QByteArray names = desktop.Run("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                                       "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"});
    EXPECT_TRUE(names.contains("org.freedesktop.DBus")) << names.toStdString();
    EXPECT_FALSE(desktop.Run("xdotool", {"search", "--class", "trayer"}).trimmed().isEmpty());
}

}  // namespace
