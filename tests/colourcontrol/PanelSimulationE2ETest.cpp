// The control panel against the simulated Velk display of libDDCHelper, on
// the real clock: what the display receives in each mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include "Dialogs.h"
#include "IniFile.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"
#include "ProgramPaths.h"
#include "TestApplication.h"
#include "WaitUntil.h"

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

    TLumenToneKeeperFrame& Start(const QByteArray& colorMode, const QByteArray& more = {}) {
        QFile settings(settingsPath);
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[CurrentUserSettings]\nColorMode=" + colorMode + "\nAutoStartEnabled=0\n" + more);
        settings.close();
        frame = std::make_unique<TLumenToneKeeperFrame>(nullptr);
        return *frame;
    }

    // The colour matrix writes in the helper library's log, in order: when
    // each went out and its nine values as sent (column by column).
    struct LoggedMatrix {
        QDateTime at;
        QList<int> values;
    };
    std::vector<LoggedMatrix> LoggedMatrixWrites() const {
        QFile log(root.filePath("home/.local/state/lumen-tone-keeper/IIC_Log.txt"));
        std::vector<LoggedMatrix> writes;
        if (!log.open(QIODevice::ReadOnly)) return writes;
        static const QRegularExpression line(
            R"(^(\S+ \S+) DDCCIWrite \S+ \[03 FE 08 00 05 ((?:[0-9A-F]{2} ?){18})\] -> 0 )");
        for (const QByteArray& text : log.readAll().split('\n')) {
            const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
            if (!match.hasMatch()) continue;
            const QStringList bytes = match.captured(2).split(' ', Qt::SkipEmptyParts);
            LoggedMatrix write{QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss.zzz"), {}};
            for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                write.values << (bytes[i].toInt(nullptr, 16) << 8 | bytes[i + 1].toInt(nullptr, 16));
            writes.push_back(write);
        }
        return writes;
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

    // Watches the display while its keeper runs: which turn (sensor queries
    // / 4) brought each matrix, and what it held.
    QStringList matrices;
    QList<int> turns;
    panel.AutoChangeColorStartTimerTimer(nullptr);
    WaitUntil(
        [&] {
            const int writes = State("MatrixWrites").toInt();
            if (writes > matrices.size()) {
                matrices << State("Matrix");
                turns << State("SensorQueries").toInt() / 4;
                if (matrices.size() == 1) SetLight("1600 1249 677 254");  // 11 % more red
            }
            return matrices.size() >= 2;
        },
        std::chrono::seconds(30));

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
    EXPECT_TRUE(WaitUntil([&] { return State("Matrix") == "985 174 17 69 1061 16 73 181 966"; }));
    EXPECT_TRUE(
        WaitUntil([&] { return IniFile(settingsPath).ReadInteger("CurrentUserSettings", "ColorMode", -1) == 193; }));

    panel.ColorChangeRadioGroup->SetItemIndex(2);  // the mode start timer's next tick sends it
    EXPECT_TRUE(WaitUntil([&] { return State("Matrix") == "1024 0 0 0 1024 0 0 0 1024"; }));
    EXPECT_TRUE(
        WaitUntil([&] { return IniFile(settingsPath).ReadInteger("CurrentUserSettings", "ColorMode", -1) == 194; }));
}

// With a fade time the display gets a few matrices on the way to the preset,
// each gain moving one way, the last one the preset's; without, one write.
TEST_F(PanelSimulationTest, APresetFadesInOverTheFadeTimeAsTheLibraryLogShows) {
    const QList<int> target = {985, 174, 17, 69, 1061, 16, 73, 181, 966};  // 350Lux / D65
    struct Case {
        int transitionMs;
        size_t writes;
    };
    for (const Case c : {Case{0, 1}, Case{1000, 5}}) {
        SCOPED_TRACE(c.transitionMs);
        TLumenToneKeeperFrame& panel = Start("1", "TransitionMs=" + QByteArray::number(c.transitionMs) + "\n");
        const size_t earlier = LoggedMatrixWrites().size();  // the log and the state outlive a case
        panel.AutoChangeColorStartTimerTimer(nullptr);       // 1Lux / A, at once
        ASSERT_TRUE(WaitUntil([&] { return LoggedMatrixWrites().size() >= earlier + 1; }));
        const size_t before = LoggedMatrixWrites().size();
        const QList<int> from = LoggedMatrixWrites().back().values;

        panel.ColorChangeRadioGroup->SetItemIndex(1);
        panel.Lux350ComboBox->SetItemIndex(2);
        const QDateTime chosen = QDateTime::currentDateTime();
        panel.Lux350ComboBoxChange(panel.Lux350ComboBox);
        // The last step is the preset; the log has it once the state does.
        ASSERT_TRUE(WaitUntil([&] { return State("Matrix") == "985 174 17 69 1061 16 73 181 966"; }));
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<LoggedMatrix> logged = LoggedMatrixWrites();
            return !logged.empty() && logged.back().values == target;
        }));

        const std::vector<LoggedMatrix> all = LoggedMatrixWrites();
        ASSERT_EQ(all.size(), before + c.writes);
        const std::vector<LoggedMatrix> steps(all.begin() + qsizetype(before), all.end());
        EXPECT_EQ(steps.back().values, target);
        for (qsizetype i = 0; i < 9; ++i) {
            int previous = from[i];
            for (const LoggedMatrix& step : steps) {
                EXPECT_GE((step.values[i] - previous) * (target[i] - from[i]), 0) << "value " << i;
                previous = step.values[i];
            }
        }
        // Spread over the fade time, give or take what a busy machine adds.
        const qint64 span = chosen.msecsTo(steps.back().at);
        EXPECT_GE(span, c.transitionMs - 50) << span;
        if (c.transitionMs > 0) {
            EXPECT_LE(span, c.transitionMs + 1500) << span;
        }
        frame.reset();
    }
}

}  // namespace
