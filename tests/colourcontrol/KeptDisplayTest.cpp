// A further kept display on the fake helper library and a fake clock: the
// first display's rules (debounce, low-light averaging, gains, presence) on
// its own handle, and the list of further displays across enumerations.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <atomic>
#include <optional>
#include <vector>

#include "DDCHelper.h"
#include "FakeDisplayBus.h"
#include "FrameTestFixture.h"
#include "FurtherDisplays.h"
#include "GainScale.h"
#include "KeptDisplay.h"
#include "MonitorChannel.h"
#include "ProgramStatus.h"
#include "TestApplication.h"

namespace {

constexpr int32_t kFirst = 100;   // the first display's handle: never written here
constexpr int32_t kSecond = 101;  // the kept one

const GainMatrix kNeutral = {GainRow{ltk::GainOfOne, 0, 0}, GainRow{0, ltk::GainOfOne, 0},
                             GainRow{0, 0, ltk::GainOfOne}};

KeptDisplayMode Automatic() { return {ColorModeKind::Automatic, {}, 200}; }

class KeptDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus.displays = {FakeDisplay{}, FakeDisplay{}};
        bus.displays[1].serial = "SN0002";
        StartMonitorLink();
        KeptDisplay::Events events;
        events.readingTaken = [this](const SensorReading& r) { readings.push_back(r); };
        events.matrixSent = [this](const GainMatrix& m) { sent.push_back(m); };
        events.presenceChanged = [this](bool present) { presence.push_back(present); };
        events.lookForIt = [this] { ++lookedFor; };
        display.emplace(kSecond, clock, events, stopping);
    }
    void TearDown() override { StopMonitorLink(); }

    // Turns with their waits, as the display's thread runs them.
    void Turns(int n) {
        for (int i = 0; i < n; ++i) {
            display->Turn();
            clock.Sleep(display->NextTurnIn());
        }
    }
    // A wait of its thread: the fade's steps go out when due.
    void Wait(uint32_t ms) {
        const uint32_t start = clock.now;
        while (clock.now - start < ms) {
            const std::optional<uint32_t> step = display->NextStepIn();
            const uint32_t left = ms - (clock.now - start);
            clock.Sleep(step ? std::max<uint32_t>(std::min(*step, left), 1) : left);
            display->WriteDueStep();
        }
    }
    // Matrices that reached `handle`.
    std::vector<std::array<uint16_t, 9>> MatricesTo(int32_t handle) const {
        std::vector<std::array<uint16_t, 9>> to;
        for (size_t i = 0; i < bus.matrices.size(); ++i)
            if (bus.matrixHandles[i] == handle) to.push_back(bus.matrices[i]);
        return to;
    }

    FakeDisplayBus bus;
    FakeLinkClock clock;
    std::atomic<bool> stopping = false;
    std::optional<KeptDisplay> display;
    std::vector<SensorReading> readings;
    std::vector<GainMatrix> sent;
    std::vector<bool> presence;
    int lookedFor = 0;
};

TEST_F(KeptDisplayTest, SteadyLightWritesTheDescribedGainsOnTheFourthTurnToItsOwnHandleOnly) {
    display->Turn();  // nothing before the first mode
    EXPECT_EQ(bus.sensorQueries, 0);
    display->Apply(Automatic());
    Turns(3);
    EXPECT_TRUE(bus.matrices.empty());
    Turns(1);
    ASSERT_EQ(bus.matrices.size(), 1u);
    EXPECT_EQ(bus.matrixHandles[0], kSecond);
    // The rows the described light 1436 1249 677 254 with white level 200 gives.
    const auto rows = FakeDisplayBus::Rows(bus.matrices[0]);
    EXPECT_EQ(rows[0], (std::array<uint16_t, 3>{1029, 59, 55}));
    EXPECT_EQ(rows[1], (std::array<uint16_t, 3>{59, 977, 54}));
    EXPECT_EQ(rows[2], (std::array<uint16_t, 3>{37, 35, 897}));
    EXPECT_EQ(readings.size(), 4u);
    Turns(5);
    EXPECT_EQ(bus.matrices.size(), 1u) << "a steady light is written once";
    EXPECT_TRUE(presence.empty());
}

TEST_F(KeptDisplayTest, ALightChangeIsFollowedThreeSteadyTurnsLaterAsOnTheFirstDisplay) {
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
        SetUp();
        display->Apply(Automatic());
        Turns(4);
        ASSERT_EQ(bus.matrices.size(), 1u);
        bus.displays[1].light = c.light;
        Turns(3);
        EXPECT_EQ(bus.matrices.size(), 1u) << "not before the third steady turn";
        Turns(3);
        EXPECT_EQ(bus.matrices.size(), c.written ? 2u : 1u);
        EXPECT_TRUE(MatricesTo(kFirst).empty());
        bus.matrices.clear();
        bus.matrixHandles.clear();
    }
}

TEST_F(KeptDisplayTest, TheStrengthAndTheFadeTimeApplyAsOnTheFirstDisplay) {
    KeptDisplayMode half = Automatic();
    half.strengthPercent = 50;
    display->Apply(half);
    Turns(4);
    ASSERT_EQ(bus.matrices.size(), 1u);
    // Half way from neutral to the described gains (1029.24, 58.94, 54.77).
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices[0])[0], (std::array<uint16_t, 3>{1027, 29, 27}));

    // Full strength again, fading in over a second from the matrix in force.
    display->SetGentleChanges(100, 1000);
    Wait(1200);
    // Half the adaptation is a visible change: a few steps, not a jump.
    ASSERT_GE(bus.matrices.size(), 1u + 2u);
    EXPECT_LE(bus.matrices.size(), 1u + size_t(MatrixFade::MostSteps(1000)));
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices.back())[0], (std::array<uint16_t, 3>{1029, 59, 55}));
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
    bus.onSensorRead = [&](int read) {
        const int k = read / 4;
        bus.displays[1].light = {1000 + k, 800, 600, 5 + k};
    };
    display->Apply(Automatic());
    const uint32_t before = clock.now;
    display->Turn();
    EXPECT_EQ(bus.sensorReads, 20);
    EXPECT_GE(clock.now - before, 4u * 300u);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].red, 1002);
    EXPECT_EQ(readings[0].white, 7);
}

TEST_F(KeptDisplayTest, ADisplayThatStopsAnsweringIsLookedForAndGetsItsMatrixAndBrightnessBack) {
    display->Apply(Automatic());
    Turns(4);
    ASSERT_EQ(bus.matrices.size(), 1u);
    display->SetBrightness(180);
    bus.displays[1].answers = false;
    Turns(30);  // 15 s of turns
    EXPECT_EQ(presence, std::vector<bool>{false}) << "one change, not one per turn";
    EXPECT_GE(lookedFor, 1) << "a missing display asks to be found afresh";
    const size_t queriesWhileMissing = size_t(bus.sensorQueries);
    Turns(10);
    EXPECT_LE(size_t(bus.sensorQueries) - queriesWhileMissing, 2u) << "looked at the probe pace only";
    EXPECT_EQ(bus.matrices.size(), 1u);

    bus.displays[1].answers = true;
    const uint32_t back = clock.now;
    // Its matrix comes from a reading taken after the return, within 10 s.
    while ((presence.size() < 2 || bus.matrices.size() < 2) && clock.now - back < 10000) Turns(1);
    EXPECT_EQ(presence, (std::vector<bool>{false, true}));
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(bus.matrices[1], bus.matrices[0]) << "the gains of the same light again";
    ASSERT_FALSE(bus.vcpWrites.empty());
    EXPECT_EQ(bus.vcpWrites.back(), (std::vector<uint8_t>{0x03, 0x10, 0x00, 180}));
    EXPECT_TRUE(MatricesTo(kFirst).empty());
}

TEST_F(KeptDisplayTest, OneFoundUnderAnotherHandleGetsItsMatrixThereAtOnce) {
    const GainMatrix preset = {GainRow{900, 10, 20}, GainRow{30, 950, 40}, GainRow{50, 60, 1000}};
    display->Apply({ColorModeKind::Manual, preset, 200, 100, 3000});
    ASSERT_EQ(MatricesTo(kSecond).size(), 1u) << "the first matrix goes at once";
    bus.displays.push_back(bus.displays[1]);  // the same display, plugged in elsewhere: handle 102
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
    display->Apply({ColorModeKind::Disabled, kNeutral, 200});
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices[1])[1], (std::array<uint16_t, 3>{0, 1024, 0}));
    const uint32_t before = clock.now;
    Turns(4);
    EXPECT_TRUE(readings.empty()) << "no readings outside the automatic mode";
    EXPECT_LE(uint32_t(bus.sensorQueries), (clock.now - before) / DisplayPresence::ProbeInterval)
        << "only the presence probes";
    display->Apply(Automatic());
    Turns(3);
    EXPECT_EQ(bus.matrices.size(), 2u);
    Turns(1);
    EXPECT_EQ(bus.matrices.size(), 3u) << "a new automatic run writes on its fourth turn";
    EXPECT_TRUE(MatricesTo(kFirst).empty());
}

KeptDisplayIdentity Found(int32_t handle, const std::string& serial) {
    FakeDisplay fake;
    fake.serial = serial;
    const std::vector<uint8_t> edid = FakeDisplayBus::EdidOf(fake);
    TEDID record(DDCHELPER_EDID_SIZE);
    std::copy(edid.begin(), edid.end(), record.data);
    return IdentityOfDisplay(record, handle);
}

TEST(FurtherDisplaysTest, EnumerationsKeepMoveAddAndDropDisplays) {
    EnsureTestApplication(ApplicationKind::Core);
    FakeDisplayBus bus;  // no mode is given: nothing reaches it
    FurtherDisplays displays;
    QSignalSpy left(&displays, &FurtherDisplays::DisplayLeft);
    const auto handles = [&] {
        std::vector<int32_t> h;
        for (const KeptDisplayStatus& s : displays.Statuses()) h.push_back(s.identity.handle);
        return h;
    };
    // Two displays with the same serial number are two, told apart by where.
    displays.Update({Found(101, "SN1"), Found(102, "SN1")}, std::nullopt, 0);
    EXPECT_EQ(handles(), (std::vector<int32_t>{101, 102}));
    EXPECT_NE(displays.Statuses()[0].identity.where, displays.Statuses()[1].identity.where);
    // 102 re-plugged as 103: the same display under its new handle.
    displays.Update({Found(101, "SN1"), Found(103, "SN1")}, std::nullopt, 1000);
    EXPECT_EQ(handles(), (std::vector<int32_t>{101, 103}));
    // 101 unplugged: kept for a while, gone for good after 10 s, said once.
    displays.Update({Found(103, "SN1")}, std::nullopt, 2000);
    displays.Update({Found(103, "SN1")}, std::nullopt, 2000 + FurtherDisplays::GoneAfter - 1);
    EXPECT_EQ(handles(), (std::vector<int32_t>{101, 103}));
    EXPECT_EQ(left.count(), 0);
    displays.Update({Found(103, "SN1")}, std::nullopt, 2000 + FurtherDisplays::GoneAfter);
    displays.Update({Found(103, "SN1")}, std::nullopt, 3000 + FurtherDisplays::GoneAfter);
    EXPECT_EQ(handles(), (std::vector<int32_t>{103}));
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0][0].toString(), QStringLiteral("Velk LTK27"));
    // A new one plugged in is kept.
    displays.Update({Found(103, "SN1"), Found(104, "SN9")}, std::nullopt, 4000 + FurtherDisplays::GoneAfter);
    EXPECT_EQ(handles(), (std::vector<int32_t>{103, 104}));
    // 103 became the first display (the first one is gone): the panel's loop
    // keeps it now; it leaves this list without a notice.
    displays.Update({Found(104, "SN9")}, std::nullopt, 5000 + FurtherDisplays::GoneAfter, 103);
    EXPECT_EQ(handles(), (std::vector<int32_t>{104}));
    EXPECT_EQ(left.count(), 1);
    EXPECT_TRUE(bus.matrices.empty());
    EXPECT_EQ(bus.sensorQueries, 0);
}

}  // namespace

namespace {

class SeveralDisplaysPanelTest : public FrameTest {};

TEST_F(SeveralDisplaysPanelTest, TheWindowListsTheKeptDisplaysAndShowsThePickedOnesIdentity) {
    Start();
    EXPECT_FALSE(frame->KeptDisplaysComboBox->isVisibleTo(frame.get())) << "one display: nothing new to pick";
    frame.reset();

    FakeDisplay other;
    other.name = "DELL U2720Q";
    other.manufacturer = "DEL";
    FakeDisplay second;
    second.name = "Velk VX24";
    second.serial = "SN0002";
    bus.displays = {FakeDisplay{}, other, second};
    TLumenToneKeeperFrame& panel = Start();
    QComboBox* picker = panel.KeptDisplaysComboBox;
    ASSERT_TRUE(picker->isVisibleTo(&panel));
    ASSERT_EQ(picker->count(), 2) << "the other maker's display is not kept";
    EXPECT_EQ(picker->itemText(0).toStdString(), "Velk LTK27 (SN0001)");
    EXPECT_EQ(picker->itemText(1).toStdString(), "Velk VX24 (SN0002)");
    EXPECT_EQ(picker->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(accessible, nullptr);
    // A screen reader names the list by its label ("Displays kept:").
    bool labelled = false;
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label | QAccessible::Labelled))
        labelled = labelled || other->object() == panel.KeptDisplaysLabel;
    EXPECT_TRUE(labelled);
    EXPECT_EQ(panel.KeptDisplaysLabel->text().toStdString(), "Displays kept:");
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Displays kept:")
        << "named by its label, not its value";
    EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), "Velk LTK27 (SN0001)");
    // Tab reaches it between the mode choice and the fade time, and no
    // control of the Color Mode tab overlaps another.
    EXPECT_EQ(picker->nextInFocusChain(), panel.FadeTimeComboBox);
    const QList<QWidget*> shown = panel.ColorModePanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : shown)
        for (QWidget* b : shown)
            if (a != b && a->isVisibleTo(&panel) && b->isVisibleTo(&panel)) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
            }

    picker->setCurrentIndex(1);
    EXPECT_EQ(panel.MonitorNameLabeledEdit->Text(), "Velk VX24");
    EXPECT_EQ(panel.SerialNumberLabeledEdit->Text(), "SN0002");
    EXPECT_EQ(StatusOf(panel).displayName, "Velk LTK27") << "the bus still describes the first display";
    picker->setCurrentIndex(0);
    EXPECT_EQ(panel.MonitorNameLabeledEdit->Text(), "Velk LTK27");
    EXPECT_TRUE(bus.matrices.empty()) << "nothing is written before a mode starts";
}

}  // namespace

namespace {

TEST_F(SeveralDisplaysPanelTest, AVelkDisplayPluggedInWhileRunningIsKeptOnceTheDisplaysChange) {
    TLumenToneKeeperFrame& panel = Start();
    ASSERT_EQ(panel.KeptDisplays().size(), 1u);
    FakeDisplay second;
    second.name = "Velk VX24";
    second.serial = "SN0002";
    bus.displays.push_back(second);
    panel.DisplaysChanged();  // what udev tells of a hot-plug
    QElapsedTimer waited;
    waited.start();
    while (panel.KeptDisplays().size() < 2 && waited.elapsed() < 10000) QTest::qWait(20);
    ASSERT_EQ(panel.KeptDisplays().size(), 2u);
    EXPECT_EQ(panel.KeptDisplays()[1].identity.serialNumber, "SN0002");
    EXPECT_EQ(panel.KeptDisplays()[0].identity.serialNumber, "SN0001");
}

}  // namespace
