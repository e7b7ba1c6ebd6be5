// A kept display on the fake helper library and a fake clock: every rule a
// display is kept by (debounce, low-light averaging, gains, presence,
// resends, fades, strength, brightness), on its own handle; and the owner of
// the kept displays across enumerations.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <atomic>
#include <optional>
#include <vector>

#include "DisplayKeepers.h"
#include "FakeDisplayBus.h"
#include "GainScale.h"
#include "KeptDisplay.h"
#include "LinkTimes.h"
#include "MonitorChannel.h"
#include "ProgramStatus.h"
#include "TestApplication.h"
#include <QTest>

namespace {

constexpr int32_t kFirst = 100;   // another display's handle: never written here
constexpr int32_t kSecond = 101;  // the kept one

const GainMatrix kNeutral = {GainRow{ltk::GainOfOne, 0, 0}, GainRow{0, ltk::GainOfOne, 0},
                             GainRow{0, 0, ltk::GainOfOne}};
// All nine gains differ, so a swapped row or column would show in the comparison.
const GainMatrix kPreset = {GainRow{900, 10, 20}, GainRow{30, 950, 40}, GainRow{50, 60, 1000}};
// The rows the described light 1436 1249 677 254 with white level 200 gives.
const std::array<std::array<uint16_t, 3>, 3> kDescribedRows = {{{1029, 59, 55}, {59, 977, 54}, {37, 35, 897}}};

// The gains stay empty because this mode computes them from the sensor. The white level of 200 is
// the one kDescribedRows was worked out with.
KeptDisplayMode Automatic() { return {ColorModeKind::Automatic, {}, 200}; }

// Runs one KeptDisplay on the test's own thread with a fake clock, so link time passes only when
// something sleeps on that clock. The display's events land in plain vectors and counters. A
// second display sits on the bus just to show that a write never strays to another handle.
class KeptDisplayTest : public ::testing::Test {
protected:
    // The displays are set up before the link starts, and the kept display comes last because it
    // works through both. Its events capture the fixture, which therefore has to outlive it.
    void SetUp() override {
        bus.displays = {FakeDisplay{}, FakeDisplay{}};
        bus.displays[1].serial = "SN0002";
        StartMonitorLink();
        KeptDisplay::Events events;
        events.readingTaken = [this](const SensorReading& sensor, const SensorReading& used) {
            readings.push_back(sensor);
            used_.push_back(used);
        };
        events.matrixSent = [this](const GainMatrix& m) { sent.push_back(m); };
        events.presenceChanged = [this](bool present) { presence.push_back(present); };
        events.sensorFaultChanged = [this](bool fault) { faults.push_back(fault); };
        events.lookForIt = [this] { ++lookedFor; };
        events.written = [this](bool matrix) { ++(matrix ? matrixWrites : brightnessWrites); };
        // What the write budget is measured against: the writes counted here plus those a test
        // claims were made earlier in the day.
        events.writesToday = [this] { return uint64_t(matrixWrites + brightnessWrites + writtenBefore); };
        display.emplace(kSecond, clock, events, stopping);
    }
    // A fresh display and record, for the next case of a table.
    void Reset() {
        // The display goes before the link it talks through is stopped. The clock is not set back,
        // so tests measure time from a saved clock.now and not from zero.
        display.reset();
        StopMonitorLink();
        bus.matrices.clear(), bus.matrixHandles.clear(), bus.vcpWrites.clear();
        bus.sensorQueries = bus.sensorReads = bus.writes = bus.enumerations = 0;
        readings.clear(), used_.clear(), sent.clear(), presence.clear(), faults.clear();
        lookedFor = 0;
        // writtenBefore is cleared too, so a case that needs it has to set it after Reset.
        matrixWrites = brightnessWrites = writtenBefore = 0;
        SetUp();
    }
    void TearDown() override {
        display.reset();
        StopMonitorLink();
        // Stopped traffic is a state of the link and not of this fixture's display. One more start
        // and stop keeps it from reaching the next test.
        if (LinkTrafficStopped()) StartMonitorLink(), StopMonitorLink();
    }

    // Turns with their waits, as the display's thread runs them: the fade's
    // steps go out from the waits, each when it is due.
    void Turns(int n) {
        // Each turn is followed by its whole wait, the last one included. After Turns(n) the fade
        // steps that fell due in those waits have been written as well.
        for (int i = 0; i < n; ++i) {
            display->Turn();
            Wait(display->NextTurnIn());
        }
    }
    // Sleeps to the next fade step or to the end, whichever comes first. With 1000 ms to wait and
    // a step due in 150, it sleeps 150, writes the step and goes on with 850 left.
    void Wait(uint32_t ms) {
        const uint32_t start = clock.now;
        // The unsigned difference stays right even when the 32-bit millisecond count wraps around.
        while (clock.now - start < ms) {
            const std::optional<uint32_t> step = display->NextStepIn();
            const uint32_t left = ms - (clock.now - start);
            // A step that is already due gives 0. Without the minimum of 1 ms the clock might
            // stand still and the loop never end.
            clock.Sleep(step ? std::max<uint32_t>(std::min(*step, left), 1) : left);
            display->WriteDueStep();
        }
    }
    // Turns until `done` holds or `ms` of link time passed; whether it held.
    bool TurnsUntil(const std::function<bool()>& done, uint32_t ms) {
        const uint32_t start = clock.now;
        while (!done() && clock.now - start < ms) Turns(1);
        // Asked once more after the loop, so a condition met by the very last turn still counts.
        return done();
    }
    // Matrices that reached `handle`.
    std::vector<std::array<uint16_t, 9>> MatricesTo(int32_t handle) const {
        // The two vectors run in parallel: entry i of matrixHandles is the handle that entry i of
        // matrices went to.
        std::vector<std::array<uint16_t, 9>> to;
        for (size_t i = 0; i < bus.matrices.size(); ++i)
            if (bus.matrixHandles[i] == handle) to.push_back(bus.matrices[i]);
        return to;
    }
    // Needs at least one matrix on the bus, since back() of an empty vector is undefined.
    std::array<std::array<uint16_t, 3>, 3> LastRows() const { return FakeDisplayBus::Rows(bus.matrices.back()); }
    // The automatic mode's first matrix (its fourth turn) has gone out.
    void Settled() {
        // The first reading counts as a change and three steady ones must follow, which makes the
        // fourth turn the one that writes.
        display->Apply(Automatic());
        Turns(4);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(bus.matrices.size(), 1u);
    }

    FakeDisplayBus bus;
    FakeLinkClock clock;
    std::atomic<bool> stopping = false;
    std::optional<KeptDisplay> display;
    std::vector<SensorReading> readings;
    std::vector<SensorReading> used_;
    std::vector<GainMatrix> sent;
    std::vector<bool> presence;
    std::vector<bool> faults;
    int lookedFor = 0;
    int matrixWrites = 0;
    int brightnessWrites = 0;
    int writtenBefore = 0;  // writes today before this display was kept
};

// A change sets the counter to 256 and each steady turn adds one: 257, 258, and the third brings
// it back to 0 and makes the gains due. A dark reading leaves both the counter and the reference
// as they were.
TEST(KeptDisplayRules, TheDebounceFollowsItsStateTable) {
    struct Case {
        const char* what;
        int32_t before;
        SensorReading reference;
        SensorReading reading;
        int32_t after;
        bool referenceUpdated;
        bool due;
    };
    // With every channel at 1000 a count reads as tenths of a percent. 1059 is 5.9 percent and
    // still steady, 1060 is 6 percent and a change.
    const SensorReading ref{1000, 1000, 1000, 1000};
    const Case cases[] = {
        {"dark channel", 257, ref, {1, 1000, 1000, 1000}, 257, false, false},
        {"dark white at the start", 259, ref, {1000, 1000, 1000, 0}, 259, false, false},
        {"change", 0, ref, {1200, 1000, 1000, 1000}, 256, true, false},
        {"first steady turn", 256, ref, ref, 257, false, false},
        {"second steady turn", 257, ref, ref, 258, false, false},
        {"third steady turn", 258, ref, ref, 0, false, true},
        {"program start", 259, ref, ref, 0, false, true},
        {"settled", 0, ref, ref, 0, false, false},
        {"5 percent is steady", 256, ref, {1059, 1000, 1000, 1000}, 257, false, false},
        {"6 percent is a change", 256, ref, {1060, 1000, 1000, 1000}, 256, true, false},
        {"a fall counts too", 0, ref, {1000, 1000, 940, 1000}, 256, true, false},
        {"white alone counts", 0, ref, {1000, 1000, 1000, 1061}, 256, true, false},
        {"reference at 1 counts as changed", 258, {1, 1, 1, 0}, ref, 256, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Working copies, because LightChangeDue updates the reference and the counter in place.
        SensorReading reference = c.reference;
        int32_t counter = c.before;
        EXPECT_EQ(LightChangeDue(c.reading, reference, counter), c.due);
        EXPECT_EQ(counter, c.after);
        // The reference moves only on a change. Slow drift therefore adds up against the old
        // reference until it reaches 6 percent, and cannot creep past unnoticed.
        const SensorReading expected = c.referenceUpdated ? c.reading : c.reference;
        EXPECT_EQ(reference.red, expected.red);
        EXPECT_EQ(reference.white, expected.white);
    }
}

TEST_F(KeptDisplayTest, SteadyLightWritesTheDescribedGainsOnTheFourthTurnToItsOwnHandleOnly) {
    display->Turn();  // nothing before the first mode
    EXPECT_EQ(bus.sensorQueries, 0);
    display->Apply(Automatic());
    // Turn one takes the first reading as a change, turns two and three are steady, and turn four
    // completes the count.
    Turns(3);
    EXPECT_TRUE(bus.matrices.empty());
    Turns(1);
    ASSERT_EQ(bus.matrices.size(), 1u);
    EXPECT_EQ(bus.matrixHandles[0], kSecond);
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices[0]), kDescribedRows);
    EXPECT_EQ(readings.size(), 1u) << "a steady light is told once, not every turn";
    Turns(5);
    EXPECT_EQ(bus.matrices.size(), 1u) << "a steady light is written once";
    // A display counts as present from the start, so its first answer is no change to tell.
    EXPECT_TRUE(presence.empty());
}

TEST_F(KeptDisplayTest, ALightChangeIsFollowedThreeSteadyTurnsLater) {
    struct Case {
        const char* what;
        SensorReading light;
        bool written;  // within the next six turns
    };
    const Case cases[] = {
        {"red 5 % up: no change", {1507, 1249, 677, 254}, false},
        {"red 6 % up", {1523, 1249, 677, 254}, true},
        {"white alone 6 % down", {1436, 1249, 677, 238}, true},
        {"darkness: nothing, the count kept", {1, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh reference, or the light of the case before would decide what
        // counts as a change.
        Reset();
        display->Apply(Automatic());
        Turns(4);
        ASSERT_EQ(bus.matrices.size(), 1u);
        bus.displays[1].light = c.light;
        // The first of these turns sees the change and the next two are steady, so the matrix is
        // due one turn later at the earliest.
        Turns(3);
        EXPECT_EQ(bus.matrices.size(), 1u) << "not before the third steady turn";
        Turns(3);
        EXPECT_EQ(bus.matrices.size(), c.written ? 2u : 1u);
        EXPECT_TRUE(MatricesTo(kFirst).empty());
    }
}

TEST_F(KeptDisplayTest, TheStrengthAndTheFadeTimeApplyToTheGainsInForce) {
    KeptDisplayMode half = Automatic();
    half.strengthPercent = 50;
    display->Apply(half);
    Turns(4);
    // The blend is taken on the unrounded gains: 1024 + (1029.24 - 1024) / 2 is 1026.62 and goes
    // out as 1027, while 58.94 / 2 is 29.47 and goes out as 29.
    ASSERT_EQ(bus.matrices.size(), 1u);
    // Half way from neutral to the described gains (1029.24, 58.94, 54.77).
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices[0])[0], (std::array<uint16_t, 3>{1027, 29, 27}));

    // Full strength again, fading in over a second from the matrix in force.
    display->SetGentleChanges(100, 1000);
    // No turn runs here. The new strength goes out through the fade steps in the wait alone,
    // without a new reading.
    Wait(1200);
    // Half the adaptation is a visible change: a few steps, not a jump.
    ASSERT_GE(bus.matrices.size(), 1u + 2u);
    EXPECT_LE(bus.matrices.size(), 1u + size_t(MatrixFade::MostSteps(1000)));
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices.back())[0], (std::array<uint16_t, 3>{1029, 59, 55}));
    // Starts at 2 because each step is compared with the one before it and matrix 0 is the
    // half-strength one. The second gain climbs from 29 to 59 and may not dip on the way.
    for (size_t i = 2; i < bus.matrices.size(); ++i)
        EXPECT_GE(FakeDisplayBus::Rows(bus.matrices[i])[0][1], FakeDisplayBus::Rows(bus.matrices[i - 1])[0][1])
            << "every gain moves one way";
    EXPECT_TRUE(MatricesTo(kFirst).empty());
    // Another fade time alone sends nothing.
    const size_t before = bus.matrices.size();
    display->SetGentleChanges(100, 3000);
    Wait(3500);
    EXPECT_EQ(bus.matrices.size(), before);
}

TEST_F(KeptDisplayTest, LowLightTakesTheMeanOfFiveReadsPausedOnItsOwnClock) {
    // A reading takes four replies, one per channel, so read / 4 numbers the reading. Reading k
    // has red 1000 + k and white 5 + k, which keeps the white count below ten throughout.
    bus.onSensorRead = [&](int read) {
        const int k = read / 4;
        bus.displays[1].light = {1000 + k, 800, 600, 5 + k};
    };
    display->Apply(Automatic());
    const uint32_t before = clock.now;
    display->Turn();
    // Five readings of four channels make 20 replies, with four pauses of 300 ms between them. The
    // means follow from the hook: red 1000 to 1004 gives 1002, white 5 to 9 gives 7.
    EXPECT_EQ(bus.sensorReads, 20);
    EXPECT_GE(clock.now - before, 4u * 300u);
    ASSERT_EQ(used_.size(), 1u);
    EXPECT_EQ(used_[0].red, 1002);
    EXPECT_EQ(used_[0].white, 7);
}

TEST_F(KeptDisplayTest, ADisplayThatStopsAnsweringIsLookedForAndGetsItsMatrixAndBrightnessBack) {
    display->Apply(Automatic());
    Turns(4);
    ASSERT_EQ(bus.matrices.size(), 1u);
    // Asked while the display still answers, so 180 is written now and also remembered as the
    // value to restore.
    display->SetBrightness(180);
    bus.displays[1].answers = false;
    Turns(30);  // 15 s of turns
    EXPECT_EQ(presence, std::vector<bool>{false}) << "one change, not one per turn";
    EXPECT_GE(lookedFor, 1) << "a missing display asks to be found afresh";
    // Counted only after the absence is established, so the limit below measures the slow pace of
    // looking for a missing display and not the turns before it.
    const size_t queriesWhileMissing = size_t(bus.sensorQueries);
    Turns(10);
    // A look asks its channel and, unanswered, another one.
    EXPECT_LE(size_t(bus.sensorQueries) - queriesWhileMissing, 4u) << "looked at the probe pace only";
    EXPECT_EQ(bus.matrices.size(), 1u);

    const size_t vcpBefore = bus.vcpWrites.size();
    bus.displays[1].answers = true;
    const uint32_t back = clock.now;
    // Its matrix comes from a reading taken after the return, within 10 s.
    while ((presence.size() < 2 || bus.matrices.size() < 2) && clock.now - back < 10000) Turns(1);
    // Being present again and having its matrix again are two events, and the loop above waits for
    // both.
    EXPECT_EQ(presence, (std::vector<bool>{false, true}));
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(bus.matrices[1], bus.matrices[0]) << "the gains of the same light again";
    ASSERT_EQ(bus.vcpWrites.size(), vcpBefore + 1) << "the brightness goes out again after the return";
    EXPECT_EQ(bus.vcpWrites.back(), (std::vector<uint8_t>{0x03, 0x10, 0x00, 180}));
    EXPECT_TRUE(MatricesTo(kFirst).empty());
}

TEST_F(KeptDisplayTest, OneFoundUnderAnotherHandleGetsItsMatrixThereAtOnce) {
    const GainMatrix preset = {GainRow{900, 10, 20}, GainRow{30, 950, 40}, GainRow{50, 60, 1000}};
    display->Apply({ColorModeKind::Manual, preset, 200, 100, 3000});
    ASSERT_EQ(MatricesTo(kSecond).size(), 1u) << "the first matrix goes at once";
    // Handles count up from 100 by position in the list, so the third entry answers as 102.
    bus.displays.push_back(bus.displays[1]);  // the same display, plugged in elsewhere: handle 102
    // The move alone makes the display owe its matrix. The mode asks for a fade of 3000 ms, yet a
    // single write is expected, since there is no known picture to fade from.
    display->Moved(102);
    Turns(1);
    // It starts from its own picture: the preset again at once, no fade from the old one.
    ASSERT_EQ(MatricesTo(102).size(), 1u);
    EXPECT_EQ(MatricesTo(102)[0], MatricesTo(kSecond)[0]);
    EXPECT_EQ(display->Handle(), 102);
}

TEST_F(KeptDisplayTest, ManualAndDisabledWriteTheirMatrixAtOnceAndTheAutomaticModeStartsAfresh) {
    const GainMatrix preset = {GainRow{900, 10, 20}, GainRow{30, 950, 40}, GainRow{50, 60, 1000}};
    display->Apply({ColorModeKind::Manual, preset, 200});
    ASSERT_EQ(bus.matrices.size(), 1u);
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices[0])[0], (std::array<uint16_t, 3>{900, 10, 20}));
    // The disabled mode is an ordinary matrix write too: the neutral gains are handed over and
    // replace the preset.
    display->Apply({ColorModeKind::Disabled, kNeutral, 200});
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices[1])[1], (std::array<uint16_t, 3>{0, 1024, 0}));
    const uint32_t before = clock.now;
    Turns(4);
    EXPECT_TRUE(readings.empty()) << "no readings outside the automatic mode";
    EXPECT_LE(uint32_t(bus.sensorQueries), (clock.now - before) / DisplayPresence::ProbeInterval)
        << "only the presence probes";
    // Entering the automatic mode starts the count over, so it needs its four turns again although
    // the light never changed.
    display->Apply(Automatic());
    Turns(3);
    EXPECT_EQ(bus.matrices.size(), 2u);
    Turns(1);
    EXPECT_EQ(bus.matrices.size(), 3u) << "a new automatic run writes on its fourth turn";
    EXPECT_TRUE(MatricesTo(kFirst).empty());
}

// The reading that decides is the first one: a white count of 10 is used as it is, 9 starts the
// averaging. A failed read ends the series and the mean is taken over the complete readings.
TEST_F(KeptDisplayTest, LowLightAveragingStartsBelowAWhiteCountOfTenAndLeavesAFailedReadOut) {
    struct Case {
        const char* what;
        int32_t white;
        int failRead;  // every sensor reply from this one on fails; -1 none
        int reads;     // sensor replies asked for in the turn
        int32_t meanRed;
    };
    const Case cases[] = {
        {"white 10: one read", 10, -1, 4, 1000},
        {"white 9: the mean of five", 9, -1, 20, 1002},
        {"the third read fails: the mean of two", 9, 8, -1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        bus.onSensorRead = [&](int read) { bus.displays[1].light = {1000 + read / 4, 800, 600, c.white}; };
        bus.failSensorRead = [&](int read) { return c.failRead >= 0 && read >= c.failRead; };
        display->Apply(Automatic());
        display->Turn();
        if (c.reads >= 0) {
            EXPECT_EQ(bus.sensorReads, c.reads);
        }
        ASSERT_EQ(used_.size(), 1u);
        EXPECT_EQ(used_[0].red, c.meanRed);
        EXPECT_EQ(readings[0].red, 1000) << "the reading told is the sensor's own first";
        // Reset does not clear the hooks, so they would otherwise still be in place when the next
        // case sets itself up.
        bus.onSensorRead = nullptr;
        bus.failSensorRead = nullptr;
    }
}

// An incomplete reading neither advances nor restarts the count. The change leaves it at 256, the
// six failing turns keep it there, and three complete turns then bring the matrix.
TEST_F(KeptDisplayTest, AChangeFollowedByAFailingChannelBringsNoMatrixUntilAReadingIsComplete) {
    Settled();
    bus.displays[1].light = {1600, 1249, 677, 254};
    Turns(1);  // the change
    bus.displays[1].silentChannel = 2;
    Turns(6);
    EXPECT_EQ(bus.matrices.size(), 1u) << "no matrix from a reading with old counts beside new ones";
    EXPECT_EQ(faults, std::vector<bool>{true});
    EXPECT_TRUE(presence.empty()) << "it answers: a sensor fault, not an absence";
    bus.displays[1].silentChannel = -1;
    Turns(2);
    EXPECT_EQ(bus.matrices.size(), 1u) << "three steady complete turns first";
    Turns(1);
    EXPECT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(faults, (std::vector<bool>{true, false}));
}

// A new strength or fade time works on the gains in force. At first there is no mode, then a mode
// without a reading, since Wait runs no turns; in both states there is nothing to blend.
TEST_F(KeptDisplayTest, GentleChangesBeforeTheFirstMatrixWriteNothing) {
    display->SetGentleChanges(40, 3000);
    Wait(5000);
    display->Apply(Automatic());
    display->SetGentleChanges(60, 1000);
    Wait(1000);
    EXPECT_TRUE(bus.matrices.empty()) << "no blend of gains never computed";
    Turns(4);
    ASSERT_EQ(bus.matrices.size(), 1u) << "the first matrix goes at once, not as a fade";
}

// Presence depends on answering and not on the light, so the display is back while it still reads
// dark. The matrix it is owed waits for a usable reading.
TEST_F(KeptDisplayTest, AReturnInDarknessBringsNoMatrixUntilTheLightIsBack) {
    Settled();
    bus.displays[1].answers = false;
    Turns(30);
    ASSERT_EQ(presence, std::vector<bool>{false});
    bus.displays[1].light = {1, 900, 500, 1};
    bus.displays[1].answers = true;
    ASSERT_TRUE(TurnsUntil([&] { return presence.size() == 2; }, 10000));
    Turns(10);
    EXPECT_EQ(bus.matrices.size(), 1u) << "a dark reading brings no matrix";
    bus.displays[1].light = FakeDisplay{}.light;
    // One turn is enough here: after a return the count of steady turns is skipped.
    Turns(1);
    EXPECT_EQ(bus.matrices.size(), 2u) << "the first reading that is not dark brings its gains at once";
}

TEST_F(KeptDisplayTest, ManualAndDisabledModesProbeRarelyAndResendTheirMatrixOnReturn) {
    for (const KeptDisplayMode& mode : {KeptDisplayMode{ColorModeKind::Manual, kPreset, 200},
                                        KeptDisplayMode{ColorModeKind::Disabled, kNeutral, 200}}) {
        SCOPED_TRACE(mode.kind == ColorModeKind::Manual ? "manual" : "disabled");
        Reset();
        bus.displays[1].answers = true;
        display->Apply(mode);
        ASSERT_EQ(bus.matrices.size(), 1u);
        const int queries = bus.sensorQueries;
        // Passes at least the given link time in whole turns, so it may overrun by part of a turn.
        // The limits on the number of probes leave room for that.
        const auto passTurns = [&](uint32_t ms) {
            const uint32_t end = clock.now + ms;
            while (clock.now < end) Turns(1);
        };
        passTurns(60000);
        // A probe about every 5 s makes 12 in a minute, give or take one at the ends.
        EXPECT_LE(bus.sensorQueries - queries, 13) << "a probe per interval";
        EXPECT_GE(bus.sensorQueries - queries, 11);
        bus.displays[1].answers = false;
        const int before = bus.sensorQueries;
        while (bus.sensorQueries == before) Turns(1);  // the first look in the dark
        EXPECT_TRUE(presence.empty()) << "one silence is not yet an absence";
        // Absence is decided at a probe. The silence may reach its limit just after one, so
        // another interval is needed to be sure of the verdict.
        passTurns(LinkTimes::GoneAfter + LinkTimes::ProbeInterval);
        EXPECT_EQ(presence, std::vector<bool>{false});
        EXPECT_GE(lookedFor, 1);
        bus.displays[1].answers = true;
        passTurns(LinkTimes::ProbeInterval + 500);
        EXPECT_EQ(presence, (std::vector<bool>{false, true}));
        ASSERT_EQ(bus.matrices.size(), 2u);
        EXPECT_EQ(bus.matrices[1], bus.matrices[0]);
    }
}

// The check makes the matrix owed, and it goes out when the display answers. Even four seconds of
// silence are too short to count as an absence, so no presence event may appear.
TEST_F(KeptDisplayTest, ACheckAfterAHotPlugOrResumeResendsOnceTheDisplayAnswers) {
    struct Case {
        const char* what;
        uint32_t offMs;  // the display is off this long from the check on
    };
    for (const Case& c :
         {Case{"answered all along", 0}, Case{"a power blip of a second", 1000}, Case{"four seconds off", 4000}}) {
        SCOPED_TRACE(c.what);
        Reset();
        display->Apply({ColorModeKind::Manual, kPreset, 200});
        Turns(3);
        ASSERT_EQ(bus.matrices.size(), 1u);
        // Asked before the display goes silent, so in the last two cases the check first meets a
        // display that cannot answer and has to stay pending.
        display->RequestCheck();
        bus.displays[1].answers = c.offMs == 0;
        const uint32_t off = clock.now;
        while (clock.now - off < c.offMs) Turns(1);
        bus.displays[1].answers = true;
        EXPECT_TRUE(TurnsUntil([&] { return bus.matrices.size() == 2; }, 6000)) << "the matrix again";
        EXPECT_TRUE(presence.empty()) << "never missed";
        // One resend settles the check; further turns must not repeat it.
        Turns(20);
        EXPECT_EQ(bus.matrices.size(), 2u) << "once";
    }
}

// The probes ask for white, which stays silent here. They then try another channel, and an answer
// there proves that the display is present.
TEST_F(KeptDisplayTest, ASilentChannelIsASensorFaultInEveryModeNotAnAbsence) {
    for (const KeptDisplayMode& mode : {Automatic(), KeptDisplayMode{ColorModeKind::Manual, kPreset, 200},
                                        KeptDisplayMode{ColorModeKind::Disabled, kNeutral, 200}}) {
        SCOPED_TRACE(int(mode.kind));
        Reset();
        bus.displays[1].silentChannel = 3;  // white, the probes' channel
        display->Apply(mode);
        Turns(80);  // 40 s and more
        EXPECT_TRUE(presence.empty());
        EXPECT_TRUE(display->Present());
        if (mode.kind == ColorModeKind::Automatic) {
            EXPECT_TRUE(display->SensorFault());
            EXPECT_TRUE(bus.matrices.empty()) << "no matrix from an incomplete reading";
        } else {
            EXPECT_EQ(bus.matrices.size(), 1u) << "its matrix once, no resend";
        }
    }
}

// Once the traffic is stopped, a missing reply says nothing about the display. Turns well beyond
// the time for an absence must leave both presence and fault untouched.
TEST_F(KeptDisplayTest, EndingTheProgramNeverMarksTheDisplayGoneNorAFault) {
    Settled();
    StopLinkTraffic();
    Turns(40);
    EXPECT_TRUE(presence.empty());
    EXPECT_TRUE(faults.empty());
    EXPECT_TRUE(display->Present());
}

TEST_F(KeptDisplayTest, ANewChoiceMidFadeGoesOnFromTheStepInForceAndAReturnJumps) {
    // Far enough from neutral for a fade of many steps.
    const GainMatrix strong = {GainRow{600, 200, 100}, GainRow{150, 700, 100}, GainRow{100, 150, 800}};
    display->Apply({ColorModeKind::Disabled, kNeutral, 200, 100, 3000});
    ASSERT_EQ(bus.matrices.size(), 1u) << "the first matrix goes at once";
    display->Apply({ColorModeKind::Manual, strong, 200, 100, 3000});
    // A third of the 3000 ms fade. The first gain must by now lie strictly between 1024 and 600,
    // or there would be no step in force to go on from.
    Wait(1000);
    const size_t midway = bus.matrices.size();
    ASSERT_GT(midway, 2u);
    const auto step = LastRows();
    EXPECT_LT(step[0][0], 1024);
    EXPECT_GT(step[0][0], 600);
    display->Apply({ColorModeKind::Disabled, kNeutral, 200, 100, 3000});
    // The shortest wait that still lets a due step out. Had the new choice jumped, 1024 would
    // already be here.
    Wait(1);
    EXPECT_NE(LastRows()[0][0], 1024) << "no jump back: it fades from the step in force";
    Wait(4000);
    EXPECT_EQ(LastRows()[0][0], 1024);
    // One matrix for the start and two fades, each limited to MaxSteps.
    EXPECT_LE(bus.matrices.size(), 1u + 2 * MatrixFade::MaxSteps);

    // Back after an absence: the display shows its own picture, the mode's
    // matrix goes at once.
    bus.displays[1].answers = false;
    Turns(30);
    // Chosen while the display is away, so the mode changes with nothing on the screen to fade
    // from. The count is taken afterwards, to leave just the write made on the return.
    display->Apply({ColorModeKind::Manual, strong, 200, 100, 3000});
    const size_t before = bus.matrices.size();
    bus.displays[1].answers = true;
    ASSERT_TRUE(TurnsUntil([&] { return bus.matrices.size() > before; }, 10000));
    EXPECT_EQ(LastRows()[0], (std::array<uint16_t, 3>{600, 200, 100}));
    EXPECT_EQ(bus.matrices.size(), before + 1) << "at once: one write";
}

TEST_F(KeptDisplayTest, AMatrixTheDisplayIsKnownToHoldIsNotSentAgainButIsOwedAfterALostWrite) {
    // At strength 0 every light gives the neutral matrix.
    KeptDisplayMode none = Automatic();
    // The gains are computed as usual and then blended away entirely, so different lights end in
    // the same wire matrix.
    none.strengthPercent = 0;
    display->Apply(none);
    Turns(4);
    ASSERT_EQ(bus.matrices.size(), 1u);
    // Red goes from 1436 to 1800 and then to 900, both far beyond 6 percent. Each change becomes
    // due on the fourth of the five turns, so the missing write is due to the equal matrix and not
    // to the debounce.
    for (const SensorReading& light : {SensorReading{1800, 1249, 677, 254}, SensorReading{900, 700, 677, 254}}) {
        bus.displays[1].light = light;
        Turns(5);
    }
    EXPECT_EQ(bus.matrices.size(), 1u) << "changes whose matrix comes out the same write nothing";
    display->Apply({ColorModeKind::Disabled, kNeutral, 200});
    EXPECT_EQ(bus.matrices.size(), 1u) << "nor does a mode whose matrix the display holds";
    EXPECT_EQ(matrixWrites, 1);
    // A write it did not take: it may have lost its matrix.
    bus.displays[1].answers = false;
    // The write fails at once and the display answers again before any turn runs. It is never seen
    // as absent, so the failed write alone has to make both the matrix and the brightness owed.
    display->SetBrightness(80);
    bus.displays[1].answers = true;
    ASSERT_TRUE(TurnsUntil([&] { return bus.matrices.size() == 2; }, 10000));
    EXPECT_EQ(LastRows(), FakeDisplayBus::Rows(bus.matrices[0]));
    EXPECT_EQ(bus.vcpWrites.size(), 1u) << "and the brightness again";
    EXPECT_EQ(brightnessWrites, 1);
}

// The budget limits the steps of a fade, not the change itself. A budget of 0 means no limit, and
// with 100 of 100 already spent the new gains still go out, in one write.
TEST_F(KeptDisplayTest, OnceTodaysWritesReachTheBudgetEveryChangeIsOneWrite) {
    const GainMatrix strong = {GainRow{600, 200, 100}, GainRow{150, 700, 100}, GainRow{100, 150, 800}};
    struct Case {
        const char* what;
        int budget;
        int writtenBefore;
        bool fades;
    };
    for (const Case& c : {Case{"no limit", 0, 100000, true}, Case{"under the budget", 100, 10, true},
                          Case{"budget reached", 100, 100, false}}) {
        SCOPED_TRACE(c.what);
        Reset();
        writtenBefore = c.writtenBefore;
        display->Apply({ColorModeKind::Disabled, kNeutral, 200, 100, 3000, c.budget});
        display->Apply({ColorModeKind::Manual, strong, 200, 100, 3000, c.budget});
        Wait(4000);
        // The first matrix and the final one make two, so more than two means that steps were
        // written between them.
        EXPECT_EQ(bus.matrices.size() > 2, c.fades) << bus.matrices.size() << " writes";
        EXPECT_EQ(LastRows()[0], (std::array<uint16_t, 3>{600, 200, 100})) << "the change always goes";
    }
    // A fade that starts just under the budget takes only what is left of it.
    Reset();
    writtenBefore = 97;
    display->Apply({ColorModeKind::Disabled, kNeutral, 200, 100, 3000, 100});
    display->Apply({ColorModeKind::Manual, strong, 200, 100, 3000, 100});
    Wait(4000);
    // The first matrix raises the count from 97 to 98 and leaves two writes: one step between and
    // the final matrix, which ends at exactly 100.
    EXPECT_EQ(bus.matrices.size(), 3u);
}

// Builds the identity from a full EDID record, as for a real display. Only the serial number
// varies, so these displays share one name, and the handle says where each is found now.
KeptDisplayIdentity Found(int32_t handle, const std::string& serial) {
    FakeDisplay fake;
    fake.serial = serial;
    const std::vector<uint8_t> edid = FakeDisplayBus::EdidOf(fake);
    TEDID record(TEDID::FullSize);
    std::copy(edid.begin(), edid.end(), record.data);
    return IdentityOfDisplay(record, handle);
}

// The time is passed to Update as a number, so the grace period can be tested to the millisecond
// without waiting.
TEST(DisplayKeepersTest, EnumerationsKeepMoveAddAndDropDisplays) {
    EnsureTestApplication(ApplicationKind::Core);
    FakeDisplayBus bus;  // no mode is given: nothing reaches it
    DisplayKeepers displays;
    QSignalSpy left(&displays, &DisplayKeepers::DisplayLeft);
    const auto handles = [&] {
        std::vector<int32_t> h;
        for (const KeptDisplayStatus& s : displays.Statuses()) h.push_back(s.identity.handle);
        return h;
    };
    const uint32_t gone = DisplayKeepers::GoneAfter;
    // Two displays with the same serial number are two, told apart by where.
    displays.Update({Found(101, "SN1"), Found(102, "SN2")}, 0);
    EXPECT_EQ(handles(), (std::vector<int32_t>{101, 102}));
    EXPECT_NE(displays.Statuses()[0].identity.where, displays.Statuses()[1].identity.where);
    // 102 re-plugged as 103: the same display under its new handle.
    displays.Update({Found(101, "SN1"), Found(103, "SN2")}, 1000);
    EXPECT_EQ(handles(), (std::vector<int32_t>{101, 103}));
    // 101 unplugged: kept for a while, gone for good after 10 s, said once.
    displays.Update({Found(103, "SN2")}, 2000);
    // The absence began with the enumeration at 2000. One millisecond short of the limit the
    // display is still kept; at the limit itself it leaves.
    displays.Update({Found(103, "SN2")}, 2000 + gone - 1);
    EXPECT_EQ(handles(), (std::vector<int32_t>{101, 103}));
    EXPECT_EQ(left.count(), 0);
    displays.Update({Found(103, "SN2")}, 2000 + gone);
    // A further enumeration without it must not tell the departure again.
    displays.Update({Found(103, "SN2")}, 3000 + gone);
    EXPECT_EQ(handles(), (std::vector<int32_t>{103}));
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0][0].toString(), QStringLiteral("Velk LTK27"));
    // Back (under any handle): kept again. A new one plugged in is kept too.
    displays.Update({Found(103, "SN2"), Found(105, "SN1"), Found(104, "SN9")}, 4000 + gone);
    // Those already kept stay in front and new ones follow in the order they were found.
    EXPECT_EQ(handles(), (std::vector<int32_t>{103, 105, 104}));
    // The last kept display stays, missing, however long it is away.
    displays.Update({}, 5000 + gone);
    displays.Update({}, 6000 + 3 * gone);
    // Of the three displays two leave and one is held on to. With the earlier departure that makes
    // three signals.
    EXPECT_EQ(displays.Statuses().size(), 1u);
    EXPECT_EQ(left.count(), 3);
    // Enumerating alone must not touch the displays: without a mode there is nothing to write and
    // no reason to read.
    EXPECT_TRUE(bus.matrices.empty());
    EXPECT_EQ(bus.sensorQueries, 0);
}

// The keepers on their threads, the link clock sped up.
class DisplayKeepersThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Core); }
    void SetUp() override {
        // Fifty times faster, so waits of many seconds of link time fit into a short test.
        SetLinkTimeScale(50);
        bus.displays = {FakeDisplay{}};
        StartMonitorLink();
    }
    void TearDown() override {
        // The keepers end first, because their threads use the link, its clock and the bus until
        // then.
        keepers.reset();
        StopMonitorLink();
        SetLinkTimeScale(1);
    }
    // The limit is real time, not the sped-up link time. qWait runs the event loop while it waits,
    // so anything posted to this thread gets through.
    static bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms) QTest::qWait(5);
        return done();
    }
    FakeDisplayBus bus;
    // Declared after the bus, so it is destroyed before it even when TearDown has not reset it.
    std::unique_ptr<DisplayKeepers> keepers = std::make_unique<DisplayKeepers>();
};

TEST_F(DisplayKeepersThreadTest, ADisplayPluggedInWhileRunningGetsTheModesMatrix) {
    // Given before any display is known: the keepers hold the mode and hand it to each display
    // they find later.
    keepers->Apply({ColorModeKind::Manual, kPreset, 200});
    keepers->LookForDisplays();
    ASSERT_EQ(keepers->Statuses().size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return keepers->Statuses()[0].matrix.has_value(); }));
    keepers.reset();  // the thread ends: its writes can be read
    ASSERT_EQ(bus.matrices.size(), 1u);
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices[0])[0], (std::array<uint16_t, 3>{900, 10, 20}));
}

// Fifty asks are made faster than they can be written. Values overtaken by a later one may be
// skipped, but each ask still gets its answer, and the last value must reach the display.
TEST_F(DisplayKeepersThreadTest, BrightnessAsksCoalesceTheLatestIsWrittenAndASilentDisplayIsRefused) {
    keepers->LookForDisplays();
    std::vector<bool> told;
    for (int value = 1; value <= 50; ++value)
        ASSERT_TRUE(keepers->SetBrightnessOf(0, value, [&](bool written) { told.push_back(written); }));
    ASSERT_TRUE(WaitFor([&] { return told.size() == 50; }));
    EXPECT_EQ(told, std::vector<bool>(50, true)) << "every ask is told";
    keepers->SetBrightnessOf(0, 253);
    // Ending the keepers also ends the threads that write to the bus, so its vectors can be read
    // directly afterwards.
    keepers.reset();  // the last value asked goes out before the end
    ASSERT_FALSE(bus.vcpWrites.empty());
    EXPECT_LT(bus.vcpWrites.size(), 51u) << "asks made faster than the display takes them are coalesced";
    EXPECT_EQ(bus.vcpWrites.back(), (std::vector<uint8_t>{0x03, 0x10, 0x00, 253}));

    // A display that does not answer is not asked, and says so at once.
    keepers = std::make_unique<DisplayKeepers>();
    // Changed while no keeper is running, so the new ones meet a silent display from their first
    // look.
    bus.displays[0].answers = false;
    keepers->Apply({ColorModeKind::Disabled, kNeutral, 200});
    keepers->LookForDisplays();
    // The display starts out as present and is given up only after a lasting silence, hence the
    // longer limit.
    ASSERT_TRUE(WaitFor([&] { return !keepers->Statuses()[0].present; }, 10000));
    bool toldSilent = false;
    EXPECT_FALSE(keepers->SetBrightnessOf(0, 10, [&](bool) { toldSilent = true; }));
    EXPECT_FALSE(keepers->SetBrightness(10));
    EXPECT_FALSE(keepers->SetBrightnessOf(1, 10)) << "no such display";
    // Gives a late callback the time to arrive. For a refused ask the return value is the whole
    // answer, so the flag must stay false.
    QTest::qWait(50);
    EXPECT_FALSE(toldSilent);
}

}  // namespace
