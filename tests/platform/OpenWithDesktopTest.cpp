#include "ExternalProgram.h"

#include "QtTestPrinters.h"
#include "TestFolder.h"
#include "WaitUntil.h"
#include "XvfbServer.h"

#include <QGuiApplication>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Under a real X session Qt hands documents to xdg-open; a stand-in on the
// PATH records what it was asked to open, after waiting for a gate.
class OpenWithDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseAsHome(folder);
        qputenv("DISPLAY", server.Display().toLatin1());
        // Qt uses these to detect the desktop, so values inherited from the session running the
        // tests could change how a document is opened.
        for (const char* v :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
            qunsetenv(v);
        }
        const QString opener = folder.Write("bin/xdg-open", "#!/bin/sh\n"
                                                            "while [ ! -e '" +
                                                                QFile::encodeName(folder.Path("gate")) +
                                                                "' ]; do sleep 0.01; done\n"
                                                                "printf '%s\\n' \"$@\" >> '" +
                                                                QFile::encodeName(folder.Path("opened")) + "'\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder.Path("bin")) + ":/usr/bin:/bin");
        ASSERT_TRUE(QDir().mkpath(folder.Path("work/Help")));
        ASSERT_TRUE(QDir::setCurrent(folder.Path("work")));
    }

    XvfbServer server;
    TestFolder folder;
};

TEST_F(OpenWithDesktopTest, OpensRelativePathsFromTheCurrentFolderAndReturnsAtOnce) {
    int argc = 3;
    // QGuiApplication keeps using argc and argv, so they must outlive it.
    char arg0[] = "test", arg1[] = "-platform", arg2[] = "xcb";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    QGuiApplication app(argc, argv);

    OpenWithDesktop("./Help/Lumen_Tone_Keeper_UG-en.pdf");
    OpenWithDesktop("./Help/");
    // The opener is still waiting at its gate, so neither call waited for it.
    EXPECT_FALSE(QFileInfo::exists(folder.Path("opened")));
    folder.Write("gate", "");
    const QString base = QUrl::fromLocalFile(folder.Path("work")).toString();
    // Each opener adds one line, so two line breaks mean that both have finished writing.
    ASSERT_TRUE(WaitUntil([&] { return folder.Read("opened").count('\n') == 2; }));
    QStringList opened = QString::fromUtf8(folder.Read("opened")).split('\n', Qt::SkipEmptyParts);
    // The two openers run side by side and may finish in either order.
    opened.sort();
    EXPECT_EQ(opened, (QStringList{base + "/Help", base + "/Help/Lumen_Tone_Keeper_UG-en.pdf"}));
}

}  // namespace
