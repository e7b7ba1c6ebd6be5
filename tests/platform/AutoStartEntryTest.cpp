#include "AutoStartEntry.h"
#include "DesktopEntryText.h"

#include "QtTestPrinters.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kName = QStringLiteral("Velk LumenToneKeeper");

class AutoStartEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseAsHome(folder);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.Path("config")));
    }
    QString EntryPath() const { return folder.Path("config/autostart/Velk-LumenToneKeeper.desktop"); }

    TestFolder folder;
};

TEST_F(AutoStartEntryTest, EntryLivesInTheAutostartFolderOfTheConfigHome) {
    AutoStartEntry entry(kName);
    EXPECT_EQ(entry.FilePath(), EntryPath());
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(entry.FilePath(), folder.Path("home/.config/autostart/Velk-LumenToneKeeper.desktop"));
}

TEST_F(AutoStartEntryTest, WriteTestAndRemove) {
    AutoStartEntry entry(kName);
    ASSERT_TRUE(entry.Open());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(folder.Path("config/autostart")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(entry.Exists());

    ASSERT_TRUE(entry.Write("/opt/velk/LumenToneKeeperProject1"));
    EXPECT_TRUE(entry.Exists());
    EXPECT_EQ(folder.Read("config/autostart/Velk-LumenToneKeeper.desktop"), "[Desktop Entry]\n"
                                                                            "Type=Application\n"
                                                                            "Name=Velk LumenToneKeeper\n"
                                                                            "Exec=/opt/velk/LumenToneKeeperProject1\n"
                                                                            "Path=/opt/velk\n"
                                                                            "Terminal=false\n"
                                                                            "X-GNOME-Autostart-enabled=true\n");

    ASSERT_TRUE(entry.Write("/usr/lib/lumen-tone-keeper/LumenToneKeeperProject1"));
    EXPECT_TRUE(folder.Read("config/autostart/Velk-LumenToneKeeper.desktop")
                    .contains("\nExec=/usr/lib/lumen-tone-keeper/LumenToneKeeperProject1\n"));
    EXPECT_EQ(QDir(folder.Path("config/autostart")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_TRUE(entry.Delete());
    EXPECT_FALSE(entry.Exists());
    EXPECT_TRUE(entry.Delete());  // nothing left to remove is no error
}

TEST_F(AutoStartEntryTest, FolderThatCannotBeMadeFailsCleanly) {
    folder.Write("config/autostart", "a file where the folder should be");
    AutoStartEntry entry(kName);
    EXPECT_FALSE(entry.Open());
    EXPECT_FALSE(entry.Write("/opt/velk/LumenToneKeeperProject1"));
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(folder.Read("config/autostart"), "a file where the folder should be");
}

TEST(DesktopEntryTextTest, ExecValueStandsForExactlyThePath) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/velk/LumenToneKeeperProject1", "/opt/velk/LumenToneKeeperProject1"},
        {"/opt/Velk Display/LTK", "\"/opt/Velk Display/LTK\""},
        {"/opt/100%/LTK", "/opt/100%%/LTK"},
        {"/opt/a%f b/LTK", "\"/opt/a%%f b/LTK\""},
        {"/opt/$HOME/LTK", "\"/opt/\\\\$HOME/LTK\""},
        {"/opt/`id`/LTK", "\"/opt/\\\\`id\\\\`/LTK\""},
        {"/opt/\"q\"/LTK", "\"/opt/\\\\\"q\\\\\"/LTK\""},
        {"/opt/back\\slash/LTK", "\"/opt/back\\\\\\\\slash/LTK\""},
        {"/opt/it's;&|<>*?#()~/LTK", "\"/opt/it's;&|<>*?#()~/LTK\""},
        {"/opt/line\nbreak/LTK", "\"/opt/line\\nbreak/LTK\""},
        {"/opt/\xe7\xb9\x81\xe9\xab\x94/LTK", "/opt/\xe7\xb9\x81\xe9\xab\x94/LTK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DesktopExecValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec));
    }
}

TEST(DesktopEntryTextTest, FileNameIsAPlainSlugOfTheName) {
    EXPECT_EQ(DesktopFileNameFor("Velk LumenToneKeeper"), "Velk-LumenToneKeeper.desktop");
    EXPECT_EQ(DesktopFileNameFor("../../.bashrc x"), "bashrc-x.desktop");
    EXPECT_EQ(DesktopFileNameFor("///"), "autostart.desktop");
}

// The desktop's own launcher (GLib's) reads the entry and must start
// exactly the program at the awkward path.
TEST_F(AutoStartEntryTest, DesktopLauncherStartsExactlyTheProgram) {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) GTEST_SKIP() << "gio is not installed";
    const QString program = folder.Path("Velk Display $HOME `x` \"q\" \\ it's;&|<>*?#()~/LumenToneKeeperProject1");
    const QString marker = folder.Path("started");
    folder.Write(QFileInfo(program).absoluteFilePath().mid(folder.Path().size() + 1),
                 "#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(marker) + "'\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    AutoStartEntry entry(kName);
    ASSERT_TRUE(entry.Write(program));
    QProcess launcher;
    launcher.start(gio, {QStringLiteral("launch"), entry.FilePath()});
    ASSERT_TRUE(launcher.waitForFinished(20000));
    ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(marker); }));
    EXPECT_EQ(QString::fromUtf8(folder.Read("started")), program);
}

}  // namespace
