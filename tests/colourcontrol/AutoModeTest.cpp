// The automatic mode: debounce, low-light averaging and the loop.
#include <QSignalSpy>

#include "FrameTestFixture.h"

namespace {

using Matrix = std::array<std::array<uint16_t, 3>, 3>;

// The gains of the diagnostics page's start values (1436, 1249, 677; white
// level 200; ambient 254), as the display receives them.
const Matrix kStartValuesMatrix = {{{1029, 59, 55}, {59, 977, 54}, {37, 35, 897}}};

class AutoModeTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        WriteSettings("[CurrentUserSettings]\nColorMode=0\n");
    }
    // Runs the loop until `turns` turns have begun, then ends it as the exit
    // command would (the turn under way completes).
    void RunTurns(TLumenToneKeeperFrame& panel, int turns) {
        const auto previous = bus.onSensorRead;
        bus.onSensorRead = [&, previous, turns](int read) {
            if (previous) previous(read);
            if (read == 4 * (turns - 1)) panel.ColorMode = 2;
        };
        panel.AutoChangeColorStartTimerTimer(nullptr);
        bus.onSensorRead = previous;
    }
};

struct DebounceCase {
    const char* what;
    int32_t before;
    SensorReading reference;
    SensorReading reading;
    int32_t after;
    bool referenceUpdated;
    int result;
};

TEST_F(AutoModeTest, DebounceFollowsTheStateTable) {
    const SensorReading ref{1000, 1000, 1000, 1000};
    const DebounceCase cases[] = {
        {"dark channel", 257, ref, {1, 1000, 1000, 1000}, 257, false, 0},
        {"dark white at the start", 259, ref, {1000, 1000, 1000, 0}, 259, false, 0},
        {"change", 0, ref, {1200, 1000, 1000, 1000}, 256, true, 0},
        {"first steady turn", 256, ref, ref, 257, false, 0},
        {"second steady turn", 257, ref, ref, 258, false, 0},
        {"third steady turn", 258, ref, ref, 0, false, 1},
        {"program start", 259, ref, ref, 0, false, 1},
        {"settled", 0, ref, ref, 0, false, 0},
        {"5 percent is steady", 256, ref, {1059, 1000, 1000, 1000}, 257, false, 0},
        {"6 percent is a change", 256, ref, {1060, 1000, 1000, 1000}, 256, true, 0},
        {"a fall counts too", 0, ref, {1000, 1000, 940, 1000}, 256, true, 0},
        {"white alone counts", 0, ref, {1000, 1000, 1000, 1061}, 256, true, 0},
        {"reference at 1 counts as changed", 258, {1, 1, 1, 0}, ref, 256, true, 0},
    };
    TLumenToneKeeperFrame& panel = Start();
    for (const DebounceCase& c : cases) {
        DebounceCounter = c.before;
        panel.ReferenceReading = c.reference;
        panel.AmbientReading = c.reading;
        EXPECT_EQ(panel.CheckIfAmbientLightIsOverThreshold(), c.result) << c.what;
        EXPECT_EQ(DebounceCounter, c.after) << c.what;
        const SensorReading expected = c.referenceUpdated ? c.reading : c.reference;
        EXPECT_EQ(panel.ReferenceReading.red, expected.red) << c.what;
        EXPECT_EQ(panel.ReferenceReading.white, expected.white) << c.what;
    }
}

TEST_F(AutoModeTest, SteadyLightWritesOnTheFourthTurnOnlyAndTheStyleOnce) {
    int styleApplied = 0;
    TStyleManager::RegisterStyle(VelkStyleName, [&] { return ++styleApplied, true; });
    std::vector<size_t> matricesAtTurnStart;
    bus.onSensorRead = [&](int read) {
        if (read % 4 == 0) matricesAtTurnStart.push_back(bus.matrices.size());
    };
    TLumenToneKeeperFrame& panel = Start();
    RunTurns(panel, 7);

    EXPECT_EQ(matricesAtTurnStart, (std::vector<size_t>{0, 0, 0, 0, 1, 1, 1}));
    ASSERT_EQ(bus.matrices.size(), 1u);
    EXPECT_EQ(LastMatrix(), kStartValuesMatrix);
    EXPECT_EQ(panel.ResultSettingMemo->Lines(),
              (QStringList{"RGain = 1029.241467, GGain = 58.938891, BGain = 54.767136",
                           "RGain = 59.283603, GGain = 977.482739, BGain = 53.704224",
                           "RGain = 37.311467, GGain = 34.950388, BGain = 896.549826"}));
    EXPECT_EQ(panel.GivenLuminanceLabeledEdit->Text(), "254");
    EXPECT_EQ(styleApplied, 1);
    // Leaving the loop resets its guard and the reference.
    EXPECT_EQ(AutoLoopDepth, 0);
    EXPECT_EQ(panel.ReferenceReading.red, 0);
    EXPECT_EQ(panel.ReferenceReading.white, 0);
    EXPECT_EQ(panel.ColorMode & 0xF, 2);
}

TEST_F(AutoModeTest, ALightChangeIsFollowedThreeSteadyTurnsLater) {
    std::vector<size_t> matricesAtTurnStart;
    bus.onSensorRead = [&](int read) {
        if (read % 4 != 0) return;
        matricesAtTurnStart.push_back(bus.matrices.size());
        if (read / 4 == 5)  // turn 6 sees 10 % more red
            bus.displays[0].light.red = 1580;
    };
    Start();
    RunTurns(*frame, 10);
    EXPECT_EQ(matricesAtTurnStart, (std::vector<size_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2}));
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_NE(LastMatrix(), kStartValuesMatrix);
    EXPECT_EQ(frame->GivenRLabeledEdit->Text(), "1580");
}

TEST_F(AutoModeTest, DarknessWritesNothingAndKeepsTheCount) {
    bus.displays[0].light = {1, 1, 1, 1};
    TLumenToneKeeperFrame& panel = Start();
    DebounceCounter = 257;
    // A dark turn averages five readings of four channels; end in the fourth.
    bus.onSensorRead = [&](int read) {
        if (read == 3 * 20) panel.ColorMode = 2;
    };
    panel.AutoChangeColorStartTimerTimer(nullptr);
    EXPECT_EQ(bus.sensorReads, 3 * 20 + 4);
    EXPECT_TRUE(bus.matrices.empty());
    EXPECT_EQ(DebounceCounter, 257);
    EXPECT_EQ(panel.GivenRLabeledEdit->Text(), "1");
}

TEST_F(AutoModeTest, LowLightIsTheTruncatedMeanOfFiveReads) {
    // Reading k (four sensor reads each) gives red 1000 + k, white 5 + k.
    bus.onSensorRead = [&](int read) {
        const int k = read / 4;
        bus.displays[0].light = {1000 + k, 800, 600, 5 + k};
    };
    TLumenToneKeeperFrame& panel = Start();
    panel.ColorMode = 0;
    const uint32_t before = clock.now;
    panel.GetAndUpdateAmbientSensorValue();
    EXPECT_EQ(bus.sensorReads, 20);
    EXPECT_GE(clock.now - before, 4u * 300u);
    EXPECT_EQ(panel.AmbientReading.red, 1002);  // (1000+...+1004) / 5
    EXPECT_EQ(panel.AmbientReading.white, 7);   // (5+...+9) / 5
    EXPECT_EQ(panel.GivenRLabeledEdit->Text(), "1002");
    EXPECT_EQ(panel.GivenLuminanceLabeledEdit->Text(), "7");
}

TEST_F(AutoModeTest, LowLightAveragingStartsBelowAWhiteCountOfTen) {
    struct Case {
        int32_t white;
        int readings;  // of four sensor reads each
    };
    for (const Case c : {Case{9, 5}, Case{10, 1}, Case{11, 1}}) {
        SCOPED_TRACE(c.white);
        bus.displays[0].light = {1000, 800, 600, c.white};
        TLumenToneKeeperFrame& panel = Start();
        panel.ColorMode = 0;
        bus.sensorReads = 0;
        panel.GetAndUpdateAmbientSensorValue();
        EXPECT_EQ(bus.sensorReads, 4 * c.readings);
        EXPECT_EQ(panel.AmbientReading.white, c.white);
        frame.reset();
    }
}

TEST_F(AutoModeTest, AFailedReadIsLeftOutOfTheMean) {
    struct Case {
        const char* what;
        int firstFailingRead;  // every sensor read from here on fails for a while
        int32_t red;
        int32_t white;
        int32_t status;  // the turn fails only with its first reading
    };
    // Readings give red 1000 + 10 k and white 3 + k. A reading that runs out
    // of retries ends the averaging; the mean is over the completed ones.
    const Case cases[] = {
        {"first reading fails: shown as it stands", 0, 1, 0, -1},
        {"first further reading fails", 4, 1000, 3, 0},
        {"third further reading fails", 12, 1010, 4, 0},
    };
    for (const Case& c : cases) {
        bus.sensorReads = 0;
        int failed = 0;
        bus.failSensorRead = [&](int read) {
            if (read < c.firstFailingRead || failed >= 40) return false;
            return ++failed, true;
        };
        bus.onSensorRead = [&](int read) {
            const int k = failed ? 0 : read / 4;
            bus.displays[0].light = {1000 + 10 * k, 800, 600, 3 + k};
        };
        TLumenToneKeeperFrame& panel = Start();
        panel.ColorMode = 0;
        EXPECT_EQ(panel.GetAndUpdateAmbientSensorValue(), c.status) << c.what;
        EXPECT_EQ(panel.AmbientReading.red, c.red) << c.what;
        EXPECT_EQ(panel.AmbientReading.white, c.white) << c.what;
        frame.reset();
        bus.failSensorRead = nullptr;
        bus.onSensorRead = nullptr;
    }
}

// A preset picked while a reading is under way mixes its values into the
// loop's reading; what the program publishes stays the sensor's own, through
// that turn, the manual session and the next automatic one.
TEST_F(AutoModeTest, APresetPickedDuringAReadingNeverReachesTheLastReading) {
    TLumenToneKeeperFrame& panel = Start();
    QSignalSpy taken(&panel, &TLumenToneKeeperFrame::ReadingTaken);
    bool picked = false;
    clock.onSleep = [&](uint32_t) {
        // Inside the wait after the second reading's green query: its red is
        // in, the rest comes after the preset's values.
        if (picked || bus.sensorReads != 6 || PumpedDelayDepth == 0) return;
        picked = true;
        panel.Lux350ComboBox->SetItemIndex(0);  // 350 lux / A: red 1429, white 3500
        panel.ManualChangeColorCheckBoxClick(panel.Lux350CheckBox);
    };
    panel.AutoChangeColorStartTimerTimer(nullptr);
    ASSERT_TRUE(picked);
    ASSERT_EQ(panel.ColorMode & 0xF, 1);

    clock.onSleep = nullptr;
    panel.ColorChangeRadioGroup->SetItemIndex(0);
    panel.ColorChangeRadioGroupClick(nullptr);
    ASSERT_EQ(panel.ColorMode & 0xF, 0);
    const int readsBefore = bus.sensorReads;
    bus.onSensorRead = [&](int read) {
        if (read == readsBefore + 4 * 2) panel.ColorMode = 2;  // in the third turn
    };
    panel.AutoChangeColorStartTimerTimer(nullptr);

    const auto counts = [](const SensorReading& r) { return std::array{r.red, r.green, r.blue, r.white}; };
    const auto light = counts(bus.displays[0].light);
    ASSERT_GE(taken.count(), 3);
    for (const QList<QVariant>& signal : taken) EXPECT_EQ(counts(signal.at(0).value<SensorReading>()), light);
    ASSERT_TRUE(panel.LastCompleteReading());
    EXPECT_EQ(counts(*panel.LastCompleteReading()), light);
}

TEST_F(AutoModeTest, DisableDuringTheWaitEndsTheLoopAndTheNextTickWritesNeutral) {
    TLumenToneKeeperFrame& panel = Start();
    bool chosen = false;
    clock.onSleep = [&](uint32_t) {
        if (chosen || bus.sensorReads != 4 || PumpedDelayDepth == 0) return;
        chosen = true;
        // The user's choices arrive inside the first turn's waits.
        panel.ColorChangeRadioGroup->SetItemIndex(2);
        panel.AutoChangeColorStartTimerTimer(nullptr);  // a tick inside a wait does nothing
        panel.AutoColorMode(nullptr);                   // nor does a second loop
    };
    panel.AutoChangeColorStartTimerTimer(nullptr);
    clock.onSleep = nullptr;

    EXPECT_TRUE(chosen);
    EXPECT_EQ(bus.sensorReads, 4);  // the loop ended at the top of its second turn
    EXPECT_TRUE(bus.matrices.empty());
    EXPECT_TRUE(panel.AutoChangeColorStartTimer->Enabled());
    EXPECT_TRUE(ReadSettings().contains("ColorMode=2"));

    panel.AutoChangeColorStartTimerTimer(nullptr);  // the first tick after the loop
    EXPECT_FALSE(panel.AutoChangeColorStartTimer->Enabled());
    ASSERT_EQ(bus.matrices.size(), 1u);
    EXPECT_EQ(LastMatrix(), (Matrix{{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}}));
}

}  // namespace
