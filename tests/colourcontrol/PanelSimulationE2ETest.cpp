// The control panel against the simulated Velk display of libDDCHelper, on
// the real clock: what the display receives in each mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "Dialogs.h"
#include "IniFile.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"
#include "ProgramPaths.h"
#include "TestApplication.h"

namespace {

class PanelSimulationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Widgets); }

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        const QString home = root.filePath("home");
        QDir().mkpath(home + "/.config/lumen-tone-keeper");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        qputenv("XDG_STATE_HOME", (home + "/.local/state").toUtf8());
        settingsPath = home + "/.config/lumen-tone-keeper/UserSettings.ini";
        // The program's folder as the build lays it out: Language.ini beside it.
        Folder() = root.filePath("program") + "/";
        QDir().mkpath(Folder());
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(LTK_BIN_DIR) + "/Language.ini", Folder() + "Language.ini"));
        PanelProgramFolder = [] { return Folder(); };

        simulationPath = root.filePath("display.sim");
        SetLight("1436 1249 677 254");
        qputenv("DDCHELPER_SIMULATION", simulationPath.toUtf8());
        SetDialogHook([this](DialogKind, const QString& text) {
            dialogs << text;
            return false;
        });
        SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
        DebounceCounter = DebounceCounterAtStart;
    }

    void TearDown() override {
        frame.reset();
        SetProcessMessagesHook(nullptr);
        SetDialogHook({});
        PanelProgramFolder = &ProgramFolder;
        qunsetenv("DDCHELPER_SIMULATION");
    }

    static QString& Folder() {
        static QString folder;
        return folder;
    }

    void SetLight(const QByteArray& counts) {
        QSaveFile file(simulationPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Display0]\nMonitorName=Velk VX27\nManufacturer=VLK\nProductCode=2701\n"
                   "SerialNumber=SN0001\nSensor=" +
                   counts + "\n");
        ASSERT_TRUE(file.commit());
    }

    QString State(const QString& key) const {
        return IniFile(simulationPath + ".state").ReadString("Display0", key, {});
    }

    TLumenToneKeeperFrame& Start(const QByteArray& colorMode) {
        QFile settings(settingsPath);
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[CurrentUserSettings]\nColorMode=" + colorMode + "\nAutoStartEnabled=0\n");
        settings.close();
        frame = std::make_unique<TLumenToneKeeperFrame>(nullptr);
        return *frame;
    }

    QTemporaryDir root;
    QString settingsPath;
    QString simulationPath;
    QStringList dialogs;
    std::unique_ptr<TLumenToneKeeperFrame> frame;
};

TEST_F(PanelSimulationTest, AutomaticModeFollowsTheRoomLight) {
    TLumenToneKeeperFrame& panel = Start("0");
    ASSERT_EQ(panel.CheckIfMonitorIsValid(), 1);
    EXPECT_EQ(panel.MonitorNameLabeledEdit->Text(), "Velk VX27");

    // Watches the display from inside the loop's waits: which turn (sensor
    // queries / 4) brought each matrix, and what it held.
    QStringList matrices;
    QList<int> turns;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int writes = State("MatrixWrites").toInt();
        if (writes > matrices.size()) {
            matrices << State("Matrix");
            turns << State("SensorQueries").toInt() / 4;
            if (matrices.size() == 1) SetLight("1600 1249 677 254");  // 11 % more red
        }
        if (matrices.size() >= 2 || elapsed.elapsed() > 30000) panel.ColorMode = 2;  // as the exit command does
    });
    watch.start(20);
    panel.AutoChangeColorStartTimerTimer(nullptr);  // returns when the loop ends
    watch.stop();

    ASSERT_EQ(matrices.size(), 2) << "no second matrix within 30 s";
    EXPECT_EQ(turns, (QList<int>{4, 8}));
    EXPECT_EQ(matrices[0], "1029 59 37 59 977 35 55 54 897");
    const GainMatrix second = ComputeGainMatrix(1600, 1249, 677, 200, 254);
    QStringList wire;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) wire << QString::number(int(second[size_t(r)][size_t(c)] + 0.5));
    EXPECT_EQ(matrices[1], wire.join(' '));
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(PanelSimulationTest, APresetAndTheDisabledModeReachTheDisplay) {
    TLumenToneKeeperFrame& panel = Start("1");
    // The tray menu's "350Lux / D65": manual mode, the row's list, its handler.
    panel.ColorChangeRadioGroup->SetItemIndex(1);
    panel.Lux350ComboBox->SetItemIndex(2);
    panel.Lux350ComboBoxChange(panel.Lux350ComboBox);
    EXPECT_EQ(State("Matrix"), "985 174 17 69 1061 16 73 181 966");
    EXPECT_EQ(IniFile(settingsPath).ReadInteger("CurrentUserSettings", "ColorMode", -1), 193);

    panel.ColorChangeRadioGroup->SetItemIndex(2);
    QElapsedTimer elapsed;
    elapsed.start();
    while (State("Matrix") != "1024 0 0 0 1024 0 0 0 1024" && elapsed.elapsed() < 5000)
        QTest::qWait(20);  // the mode start timer's next tick
    EXPECT_EQ(State("Matrix"), "1024 0 0 0 1024 0 0 0 1024");
    EXPECT_EQ(IniFile(settingsPath).ReadInteger("CurrentUserSettings", "ColorMode", -1), 194);
}

}  // namespace
