// The automatic mode as the panel shows it: started on the mode timer's
// tick, the display gets the gains of its own light, the diagnostics edits
// show the first display's reading, and a choice of another mode takes over.
#include <QSignalSpy>
#include <atomic>
#include <thread>

#include "FrameTestFixture.h"

namespace {

using Matrix = FakeDisplayBus::Matrix;

// The gains of the fake display's light (1436, 1249, 677, 254) at the white
// level of the diagnostics page's start value (200), as the display receives them.
const Matrix kStartLightMatrix = {{{1029, 59, 55}, {59, 977, 54}, {37, 35, 897}}};
const Matrix kNeutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};

std::array<int32_t, 4> Counts(const SensorReading& r) { return {r.red, r.green, r.blue, r.white}; }

std::array<QString, 4> Edits(const TLumenToneKeeperFrame& panel) {
    return {panel.GivenRLabeledEdit->Text(), panel.GivenGLabeledEdit->Text(), panel.GivenBLabeledEdit->Text(),
            panel.GivenLuminanceLabeledEdit->Text()};
}

std::array<QString, 4> EditsOf(const SensorReading& r) {
    return {QString::number(r.red), QString::number(r.green), QString::number(r.blue), QString::number(r.white)};
}

class AutoModeTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        WriteSettings("[CurrentUserSettings]\nColorMode=0\n");
    }
};

TEST_F(AutoModeTest, TheDisplayGetsTheGainsOfItsLightAndTheEditsShowItsReading) {
    int styleApplied = 0;
    TStyleManager::RegisterStyle(VelkStyleName, [&] { return ++styleApplied, true; });
    TLumenToneKeeperFrame& panel = Start();
    QSignalSpy taken(&panel, &TLumenToneKeeperFrame::ReadingTaken);
    QSignalSpy sent(&panel, &TLumenToneKeeperFrame::MatrixSent);
    panel.AutoChangeColorStartTimerTimer(nullptr);

    ASSERT_TRUE(WaitForMatrices(1));
    EXPECT_EQ(LastMatrix(), kStartLightMatrix);
    ASSERT_TRUE(WaitUntil([&] { return sent.count() >= 1; }));
    ASSERT_GE(taken.count(), 1);
    EXPECT_EQ(Counts(taken.last().at(0).value<SensorReading>()), Counts(FakeDisplay{}.light));
    EXPECT_EQ(Edits(panel), EditsOf(FakeDisplay{}.light));
    ASSERT_TRUE(panel.FirstDisplay() && panel.FirstDisplay()->reading && panel.FirstDisplay()->matrix);
    EXPECT_EQ(Counts(*panel.FirstDisplay()->reading), Counts(FakeDisplay{}.light));

    // 10 % more red: the display and the edits follow.
    bus.Change([&] { bus.displays[0].light.red = 1580; });
    ASSERT_TRUE(WaitUntil([&] { return bus.MatrixCount() >= 2 && panel.GivenRLabeledEdit->Text() == "1580"; }));
    EXPECT_NE(LastMatrix(), kStartLightMatrix);
    EXPECT_EQ(styleApplied, 1) << "the style goes on once per start of the mode";
}

// A preset chosen while a reading is under way owns the edits: the reading
// that completes after the choice is not shown over it, and what the
// program publishes stays the sensor's own counts.
TEST_F(AutoModeTest, APresetChosenDuringAReadingOwnsTheEditsAndTheReadingStaysTheSensors) {
    std::atomic<int> phase = 0;  // 1: the keeper waits inside its second reading; 2: it goes on
    bus.onSensorRead = [&](int read) {
        if (read != 5 || phase != 0) return;
        phase = 1;
        while (phase != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    TLumenToneKeeperFrame& panel = Start();
    QSignalSpy taken(&panel, &TLumenToneKeeperFrame::ReadingTaken);
    panel.AutoChangeColorStartTimerTimer(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return phase == 1; }));

    panel.Lux350ComboBox->SetItemIndex(0);  // 350 lux / A
    panel.ManualChangeColorCheckBoxClick(panel.Lux350CheckBox);
    phase = 2;
    ASSERT_EQ(panel.ColorMode.Kind(), ColorModeKind::Manual);
    const SensorReading preset = PresetReading(PresetNumberOf(2, 0));
    ASSERT_TRUE(WaitForMatrix(WireMatrix(ComputeGainMatrix(preset.red, preset.green, preset.blue, 200, preset.white))));
    ASSERT_TRUE(Settle());  // the reading under way at the choice has been told

    EXPECT_EQ(Edits(panel), EditsOf(preset));
    EXPECT_EQ(Counts(panel.AmbientReading), Counts(preset));
    for (const QList<QVariant>& signal : taken)
        EXPECT_EQ(Counts(signal.at(0).value<SensorReading>()), Counts(FakeDisplay{}.light));
    ASSERT_TRUE(panel.FirstDisplay() && panel.FirstDisplay()->reading);
    EXPECT_EQ(Counts(*panel.FirstDisplay()->reading), Counts(FakeDisplay{}.light));
}

TEST_F(AutoModeTest, ChoosingDisabledIsStoredAtOnceAndTheNextTickSendsTheNeutralMatrix) {
    TLumenToneKeeperFrame& panel = Start();
    panel.AutoChangeColorStartTimerTimer(nullptr);
    ASSERT_TRUE(WaitForMatrix(kStartLightMatrix));

    panel.ColorChangeRadioGroup->SetItemIndex(2);
    EXPECT_EQ(panel.ColorMode.Kind(), ColorModeKind::Disabled);
    EXPECT_TRUE(ReadSettings().contains("ColorMode=2"));
    EXPECT_TRUE(panel.AutoChangeColorStartTimer->Enabled());

    panel.AutoChangeColorStartTimerTimer(nullptr);  // the tick
    EXPECT_FALSE(panel.AutoChangeColorStartTimer->Enabled());
    ASSERT_TRUE(WaitForMatrix(kNeutral));
    // The automatic mode is over: the light no longer reaches the display,
    // which is only probed now (one query and its answer per probe).
    const size_t sent = bus.MatrixCount();
    bus.Change([&] { bus.displays[0].light.red = 1580; });
    const int queries = bus.SensorQueries();
    const int reads = bus.SensorReads();
    ASSERT_TRUE(WaitUntil([&] { return bus.SensorQueries() >= queries + 2; }));
    EXPECT_EQ(bus.MatrixCount(), sent);
    EXPECT_LE(bus.SensorReads() - reads, bus.SensorQueries() - queries) << "read on as if automatic";
}

}  // namespace
