// The tray program's --version: answered before the desktop is reached, so it
// works with no display server at all.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "ProjectVersion.h"

TEST(TrayProgramVersion, PrintsTheVersionWithoutADesktop) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The platform plugin is forced while the display variables are gone, so a program that set up
    // its desktop connection first would fail here.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The second list puts another option in front, so looking at the first argument alone is not
    // enough.
    for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"-platform", "xcb", "--version"}}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(LTK_TRAY_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(30000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), "Lumen Tone Keeper " LTK_VERSION "\n");
        // Standard error must stay empty as well: a complaint about the missing display fails the
        // test even when the version is printed.
        EXPECT_EQ(program.readAllStandardError().toStdString(), "");
    }
}
