#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "AutoStartEntry.h"
#include "AutoStartSetting.h"
#include "Dialogs.h"
#include "DisplayAccess.h"
#include "FakeDisplayBus.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"
#include "ProgramPaths.h"
#include "StyleManager.h"
#include "TestApplication.h"
#include <QLineEdit>
#include <QTest>

// A control panel on the offscreen platform with its own HOME, XDG folders
// and program folder (holding the shipped Language.ini unless a test writes
// another), the fake display library and the fake link clock. Message boxes
// are recorded, never shown.
class FrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Widgets); }

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        home = root.filePath("home");
        programFolder = root.filePath("program") + "/";
        QDir().mkpath(programFolder);
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        qputenv("XDG_STATE_HOME", (home + "/.local/state").toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        ProgramFolderStore() = programFolder;
        PanelProgramFolder = [] { return ProgramFolderStore(); };
        UseLanguageFile(QString::fromUtf8(LTK_SOURCE_DIR) + "/resources/Language.ini");
        // The fake display library stands for i2c buses this user may open.
        deviceFolder = root.filePath("dev");
        QDir().mkpath(deviceFolder);
        WriteFile(deviceFolder + "/i2c-0", {});
        qputenv(DeviceFolderVariable, deviceFolder.toUtf8());

        SetApplicationTitle("Lumen Tone Keeper");
        SetDialogHook([this](DialogKind kind, const QString& text) {
            dialogs.push_back({kind, text});
            return dialogAnswer;
        });
        SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
        ResetProgramTexts();
        TStyleManager::Reset();
        DebounceCounter = DebounceCounterAtStart;
        AutoLoopDepth = 0;
        bus.displays = {FakeDisplay{}};
    }

    void TearDown() override {
        frame.reset();
        SetProcessMessagesHook(nullptr);
        SetDialogHook({});
        PanelProgramFolder = &ProgramFolder;
        qunsetenv(DeviceFolderVariable);
        TStyleManager::Reset();
    }

    static QString& ProgramFolderStore() {
        static QString folder;
        return folder;
    }

    void UseLanguageFile(const QString& source) {
        QFile::remove(programFolder + "Language.ini");
        if (!source.isEmpty()) {
            ASSERT_TRUE(QFile::copy(source, programFolder + "Language.ini"));
        }
    }
    void WriteLanguageFile(const QByteArray& text) { WriteFile(programFolder + "Language.ini", text); }

    QString SettingsFolder() const { return home + "/.config/lumen-tone-keeper"; }
    QString SettingsPath() const { return SettingsFolder() + "/UserSettings.ini"; }
    QString AutoStartPath() const { return AutoStartEntry(AutoStartEntryName).FilePath(); }
    void WriteSettings(const QByteArray& text) {
        QDir().mkpath(SettingsFolder());
        WriteFile(SettingsPath(), text);
    }
    // The file once the panel's pending choices were written.
    QByteArray ReadSettings() const {
        if (frame) EXPECT_TRUE(frame->UserSettingsIniFile->WaitForWrites());
        return ReadFile(SettingsPath());
    }

    static void WriteFile(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TLumenToneKeeperFrame& Start() {
        frame = std::make_unique<TLumenToneKeeperFrame>(nullptr);
        return *frame;
    }

    // The last matrix the display received, as rows r, elements c.
    std::array<std::array<uint16_t, 3>, 3> LastMatrix() const { return FakeDisplayBus::Rows(bus.matrices.back()); }

    QTemporaryDir root;
    QString home;
    QString programFolder;
    QString deviceFolder;  // $LTK_DEVICE_FOLDER, holding one node that opens
    FakeDisplayBus bus;
    FakeLinkClock clock;
    std::vector<std::pair<DialogKind, QString>> dialogs;
    bool dialogAnswer = false;
    std::unique_ptr<TLumenToneKeeperFrame> frame;
};
