// The program with a settings folder it cannot write to while it runs: the
// box names the file, nothing crashes, the file keeps every byte it had, and
// the choices made meanwhile are saved once it can be written again. (At
// start: tests/e2e's UnsavedSettingsE2ETest.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "Dialogs.h"
#include "LumenToneKeeperFormUnit.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"
#include "ProgramPaths.h"
#include "UnwritableFolder.h"

namespace {

const QByteArray kStoredSettings = "[CurrentUserSettings]\nVersionInfo=1\nColorMode=2\nAutoStartEnabled=0\n"
                                   "[CurrentLanguageSettings]\nCurrentLanguage=English\n";

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        const QString home = root.filePath("home");
        settingsFolder = home + "/.config/lumen-tone-keeper";
        settingsPath = settingsFolder + "/UserSettings.ini";
        QDir().mkpath(settingsFolder);
        QFile settings(settingsPath);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(kStoredSettings);
        settings.close();
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        qputenv("XDG_STATE_HOME", (home + "/.local/state").toUtf8());
        qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toUtf8());
        QDir().mkpath(root.filePath("runtime"));
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");

        ProgramFolderStore() = root.filePath("program") + "/";
        QDir().mkpath(ProgramFolderStore());
        ASSERT_TRUE(QFile::copy(QStringLiteral(LTK_BIN_DIR "/Language.ini"), ProgramFolderStore() + "Language.ini"));
        PanelProgramFolder = [] { return ProgramFolderStore(); };
        QFile sim(root.filePath("display.sim"));
        ASSERT_TRUE(sim.open(QIODevice::WriteOnly));
        sim.write("[Display0]\nMonitorName=Velk VX27\nSensor=1436 1249 677 254\n");
        sim.close();
        qputenv("DDCHELPER_SIMULATION", root.filePath("display.sim").toUtf8());

        SetDialogHook([this](DialogKind kind, const QString& text) {
            if (kind == DialogKind::Error || kind == DialogKind::Notice) errors << text;
            return false;
        });
    }

    void TearDown() override {
        SetDialogHook({});
        PanelProgramFolder = &ProgramFolder;
    }

    static QString& ProgramFolderStore() {
        static QString folder;
        return folder;
    }

    static void HandleEventsFor(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    QTemporaryDir root;
    QString settingsFolder;
    QString settingsPath;
    QStringList errors;
};

TEST_F(SettingsFolderTest, LaterEachChoiceReportsTheFileAndTheProgramGoesOn) {
    static int argc = 1;
    static char name[] = "robustness";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
    {
        TLumenToneKeeperForm form(nullptr, std::chrono::milliseconds(0));
        HandleEventsFor(1300);  // the start-up step ran: the disabled mode is in force
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        const QByteArray atStart = Contents(settingsPath);

        UnwritableFolder locked(settingsFolder);
        if (!locked.Works()) GTEST_SKIP() << "this file system lets the folder be written";
        form.Lux64AMenuItem->trigger();
        HandleEventsFor(50);
        form.DisableMenuItem->trigger();
        HandleEventsFor(50);
        TComboBox* languages = form.LumenToneKeeperFrame1->LanguageComboBox;
        languages->SetItemIndex(1);
        emit languages->activated(1);  // as a user's pick
        HandleEventsFor(300);
        const QString message = form.LumenToneKeeperFrame1->SettingsNotSaved();
        EXPECT_TRUE(message.startsWith("Unable to write to " + settingsPath + " (")) << message.toStdString();
        // A mode or language that could not be stored is still in force, and
        // the box of its kind says so (under the hook a box is answered at
        // once: repeats of one command's text come again).
        errors.removeDuplicates();
        EXPECT_EQ(errors,
                  (QStringList{
                      "The chosen color mode is applied, but it could not be saved for the next start. " + message,
                      "已套用您的選擇，但無法儲存供下次啟動使用。" + message,
                  }));
        EXPECT_EQ(form.LumenToneKeeperFrame1->ColorMode.Stored(), 82);
        EXPECT_EQ(Contents(settingsPath), atStart);

        // Writable again: the next choice is stored as usual, and so are the
        // ones kept in memory meanwhile.
        locked.Release();
        errors.clear();
        form.Lux350D65MenuItem->trigger();
        HandleEventsFor(300);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_TRUE(Contents(settingsPath).contains("ColorMode=193"));
        EXPECT_TRUE(Contents(settingsPath).contains(QString("CurrentLanguage=繁體中文").toUtf8()));
        EXPECT_EQ(form.LumenToneKeeperFrame1->SettingsNotSaved(), "");
        EXPECT_EQ(QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"UserSettings.ini"});
    }
    SetProcessMessagesHook(nullptr);
}

}  // namespace
