// Whether displays can be reached over i2c-dev at all, in a device folder of
// the test's own.
#include "DisplayAccess.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "TestFolder.h"

void PrintTo(DisplayAccess access, std::ostream* out) {
    const char* names[] = {"Usable", "NoDevices", "NotPermitted"};
    *out << names[int(access)];
}

namespace {

TEST(DisplayAccessTest, OnlyI2cDevNodesCountAndOneThatOpensIsEnough) {
    struct Case {
        const char* what;
        QStringList entries;
        QStringList opening;  // the nodes that open
        DisplayAccess expected;
    };
    const Case cases[] = {
        {"an empty folder", {}, {}, DisplayAccess::NoDevices},
        {"other names only",
         {"i2c", "i2c-", "i2c-dev", "i2c-1a", "xi2c-1", "I2C-1"},
         {"i2c-dev"},
         DisplayAccess::NoDevices},
        {"nodes, none opens", {"i2c-0", "i2c-7", "i2c-12"}, {}, DisplayAccess::NotPermitted},
        {"one of several opens", {"i2c-0", "i2c-7", "i2c-12"}, {"i2c-12"}, DisplayAccess::Usable},
        {"the only node opens", {"tty0", "i2c-3"}, {"i2c-3"}, DisplayAccess::Usable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder dev;
        for (const QString& name : c.entries) dev.Write(name, {});
        QStringList tried;
        const auto opens = [&](const QString& node) {
            tried << node;
            return c.opening.contains(QFileInfo(node).fileName());
        };
        EXPECT_EQ(DisplayAccessIn(dev.Path(), opens), c.expected);
        for (const QString& node : tried)
            EXPECT_TRUE(QFileInfo(node).fileName().startsWith("i2c-")) << node.toStdString();
    }
    EXPECT_EQ(DisplayAccessIn(QStringLiteral("/nonexistent/dev"), [](const QString&) { return true; }),
              DisplayAccess::NoDevices);
}

// The real open(2) through $LTK_DEVICE_FOLDER; the simulated display involves
// no device, so the question does not arise there.
TEST(DisplayAccessTest, ThisProcessTriesTheNodesOfTheDeviceFolderUnlessTheDisplayIsSimulated) {
    TestFolder dev;
    qputenv(DeviceFolderVariable, QFile::encodeName(dev.Path()));
    qunsetenv("DDCHELPER_SIMULATION");
    EXPECT_EQ(CheckDisplayAccess(), DisplayAccess::NoDevices);

    // A node that no one opens for writing, not even root: a folder.
    ASSERT_TRUE(QDir().mkpath(dev.Path("i2c-0")));
    EXPECT_EQ(CheckDisplayAccess(), DisplayAccess::NotPermitted);

    dev.Write("i2c-1", {});  // the test's own file opens
    EXPECT_EQ(CheckDisplayAccess(), DisplayAccess::Usable);

    ASSERT_TRUE(QFile::remove(dev.Path("i2c-1")));
    qputenv("DDCHELPER_SIMULATION", QFile::encodeName(dev.Path("display.sim")));
    EXPECT_EQ(CheckDisplayAccess(), DisplayAccess::Usable);
    qputenv("DDCHELPER_SIMULATION", "");  // empty counts as unset, as for the helper library
    EXPECT_EQ(CheckDisplayAccess(), DisplayAccess::NotPermitted);

    qunsetenv("DDCHELPER_SIMULATION");
    qunsetenv(DeviceFolderVariable);
}

}  // namespace
