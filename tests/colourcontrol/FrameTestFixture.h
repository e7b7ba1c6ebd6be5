#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "AutoStartEntry.h"
#include "AutoStartSetting.h"
#include "Dialogs.h"
#include "DisplayAccess.h"
#include "FakeDisplayBus.h"
#include "LinkTimes.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"
#include "ProgramPaths.h"
#include "StyleManager.h"
#include "TestApplication.h"
#include "WaitUntil.h"
#include <QLineEdit>
#include <QTest>

// A gain matrix as the display receives it: each gain rounded, halves up,
// negatives as 0.
inline FakeDisplayBus::Matrix WireMatrix(const GainMatrix& gains) {
    FakeDisplayBus::Matrix wire{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) wire[r][c] = gains[r][c] < 0 ? 0 : uint16_t(gains[r][c] + 0.5);
    return wire;
}

// A control panel on the offscreen platform with its own HOME, XDG folders
// and program folder (holding the shipped Language.ini unless a test writes
// another) and the fake display library. Message boxes are recorded, never
// shown. The panel's keepers run on their own threads on the system link
// clock, run LinkTimeScaleInTests times faster: a test waits for what they
// do (WaitUntil) and reads the bus through its locked readers.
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
        SetLinkTimeScale(LinkTimeScaleInTests);
        bus.displays = {FakeDisplay{}};
    }

    void TearDown() override {
        frame.reset();
        SetLinkTimeScale(1);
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
        if (TLumenToneKeeperFrame* panel = PanelUnderTest()) {
            EXPECT_TRUE(panel->UserSettingsIniFile->WaitForWrites());
        }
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

    // The panel the test runs (the main window's, in the window's tests).
    virtual TLumenToneKeeperFrame* PanelUnderTest() const { return frame.get(); }

    TLumenToneKeeperFrame& Start() {
        frame = std::make_unique<TLumenToneKeeperFrame>(nullptr);
        return *frame;
    }

    // A turn of 500 ms of link time takes 20 ms.
    static constexpr double LinkTimeScaleInTests = 25;

    // The last matrix the display received, as rows r, elements c (nullopt
    // before the first).
    std::optional<FakeDisplayBus::Matrix> LastMatrix() const { return bus.LastMatrix(); }
    // Waits until the display has received `count` matrices (or more).
    bool WaitForMatrices(size_t count) {
        return WaitUntil([&] { return bus.MatrixCount() >= count; });
    }
    // Waits until the last matrix the display received is `matrix`.
    bool WaitForMatrix(const FakeDisplayBus::Matrix& matrix) {
        return WaitUntil([&] { return bus.LastMatrix() == matrix; });
    }
    // Waits until the first display's keeper has run every command the panel
    // handed it so far: a brightness asked behind them is told written.
    // (It writes that brightness, `value`, to the display.)
    bool Settle(int value = 128) {
        const auto told = std::make_shared<bool>(false);
        TLumenToneKeeperFrame* panel = PanelUnderTest();
        if (panel == nullptr || !panel->Keepers().SetBrightnessOf(0, value, [told](bool) { *told = true; }))
            return false;
        return WaitUntil([told] { return *told; });
    }

    QTemporaryDir root;
    QString home;
    QString programFolder;
    QString deviceFolder;  // $LTK_DEVICE_FOLDER, holding one node that opens
    FakeDisplayBus bus;
    std::vector<std::pair<DialogKind, QString>> dialogs;
    bool dialogAnswer = false;
    std::unique_ptr<TLumenToneKeeperFrame> frame;
};
