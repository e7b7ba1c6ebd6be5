// The display comes and goes: the presence rules, and what the panel tells
// and shows of the first display's presence, sensor and identity.
#include <QSignalSpy>

#include "FrameTestFixture.h"

namespace {

using Matrix = FakeDisplayBus::Matrix;

const Matrix kNeutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};
// The gains of the light the fake display starts with (1436, 1249, 677, 254).
const Matrix kStartLightMatrix = {{{1029, 59, 55}, {59, 977, 54}, {37, 35, 897}}};
constexpr uint32_t kGoneAfter = DisplayPresence::GoneAfter;

// The rules on their own, on ticks of a clock.
// What a reading alone tells, and which channel a probe then asks: a
// reading that got any channel was answered; one that got none needs a probe
// of a channel other than the one that failed first.
TEST(DisplayPresenceRules, AReadingThatGotAnyChannelWasAnsweredAndTheProbeAvoidsTheFailingOne) {
    struct Case {
        bool complete;
        int channelsRead;
        bool answered;
        uint8_t probeChannel;
    };
    for (const Case& c :
         {Case{true, 4, true, 3}, Case{false, 2, true, 3}, Case{false, 0, false, 3}, Case{false, 3, true, 0}}) {
        SCOPED_TRACE(c.channelsRead);
        DisplayPresence presence(true, 0);
        EXPECT_EQ(presence.ReadingAnswered(c.complete, c.channelsRead), c.answered);
        EXPECT_EQ(presence.ProbeChannel(), c.probeChannel);
    }
}

TEST(DisplayPresenceRules, GoneOnlyAfterASilenceOfGoneAfterAndOwedTheMatrixOnceItAnswers) {
    DisplayPresence presence(true, 1000);
    EXPECT_FALSE(presence.Note(false, 1000 + kGoneAfter - 1));
    EXPECT_TRUE(presence.Present());
    EXPECT_FALSE(presence.TakeResend()) << "owed only once it answers";
    EXPECT_EQ(presence.NextLookIn(1000 + kGoneAfter - 1), 1u) << "the look that can tell it is gone";
    EXPECT_TRUE(presence.Note(false, 1000 + kGoneAfter));
    EXPECT_FALSE(presence.Present());
    EXPECT_FALSE(presence.Note(false, 1000 + 3 * kGoneAfter)) << "said once";
    EXPECT_TRUE(presence.Note(true, 1000 + 4 * kGoneAfter));
    EXPECT_TRUE(presence.TakeResend());
    EXPECT_FALSE(presence.TakeResend());

    // A brief silence tells nothing but still owes the matrix.
    EXPECT_FALSE(presence.Note(false, 50000));
    EXPECT_FALSE(presence.Note(true, 51000));
    EXPECT_TRUE(presence.TakeResend());

    // A requested check owes it too, also when its look goes unanswered.
    presence.RequestCheck(51200);
    EXPECT_FALSE(presence.LookDue(51200 + DisplayPresence::CheckSettle - 1));
    EXPECT_TRUE(presence.LookDue(51200 + DisplayPresence::CheckSettle));
    EXPECT_TRUE(presence.StartLook(51700));
    presence.Note(false, 51700);
    EXPECT_FALSE(presence.TakeResend());
    presence.Note(true, 56700);
    EXPECT_TRUE(presence.TakeResend());
    EXPECT_FALSE(presence.TakeResend());
}

TEST(DisplayPresenceRules, TheSensorFaultChangesOncePerChange) {
    DisplayPresence presence(true, 0);
    EXPECT_FALSE(presence.NoteReading(true));
    EXPECT_TRUE(presence.NoteReading(false));
    EXPECT_FALSE(presence.NoteReading(false));
    EXPECT_TRUE(presence.SensorFault());
    EXPECT_TRUE(presence.NoteReading(true));
    EXPECT_FALSE(presence.SensorFault());
}

class DisplayPresenceTest : public FrameTest {
protected:
    // The panel in the stored mode, started as the main window starts it.
    TLumenToneKeeperFrame& StartIn(int colorMode) {
        WriteSettings("[CurrentUserSettings]\nColorMode=" + QByteArray::number(colorMode) + "\n");
        TLumenToneKeeperFrame& panel = Start();
        presence = std::make_unique<QSignalSpy>(&panel, &TLumenToneKeeperFrame::DisplayPresenceChanged);
        identity = std::make_unique<QSignalSpy>(&panel, &TLumenToneKeeperFrame::DisplayIdentityChanged);
        faults = std::make_unique<QSignalSpy>(&panel, &TLumenToneKeeperFrame::SensorFaultChanged);
        panel.AutoChangeColorStartTimerTimer(nullptr);
        return panel;
    }

    static std::vector<bool> Values(const QSignalSpy& spy) {
        std::vector<bool> values;
        for (const QList<QVariant>& s : spy) values.push_back(s.at(0).toBool());
        return values;
    }

    std::unique_ptr<QSignalSpy> presence;
    std::unique_ptr<QSignalSpy> identity;
    std::unique_ptr<QSignalSpy> faults;
};

TEST_F(DisplayPresenceTest, EachChangeOfTheFirstDisplaysAnswerIsToldOnce) {
    TLumenToneKeeperFrame& panel = StartIn(2);
    ASSERT_TRUE(WaitForMatrix(kNeutral));
    EXPECT_TRUE(panel.DisplayPresent());

    bus.Change([&] { bus.displays[0].answers = false; });
    ASSERT_TRUE(WaitUntil([&] { return !panel.DisplayPresent(); }));
    EXPECT_FALSE(panel.FirstDisplay()->present);
    EXPECT_EQ(Values(*presence), std::vector<bool>{false});
    EXPECT_FALSE(panel.SetBrightness(50)) << "asked of a display that does not answer";

    bus.Change([&] { bus.displays[0].answers = true; });
    ASSERT_TRUE(WaitUntil([&] { return panel.DisplayPresent(); }));
    EXPECT_EQ(Values(*presence), (std::vector<bool>{false, true}));
    EXPECT_EQ(identity->count(), 0) << "the same display came back";
    EXPECT_TRUE(faults->isEmpty());
}

// A channel that never answers is a fault of the sensor, told once each
// way, while the display counts as present all along.
TEST_F(DisplayPresenceTest, ASensorFaultIsToldOnceEachWayAndIsNoAbsence) {
    bus.displays[0].silentChannel = 2;
    TLumenToneKeeperFrame& panel = StartIn(0);
    ASSERT_TRUE(WaitUntil([&] { return panel.SensorFault(); }));
    EXPECT_TRUE(panel.DisplayPresent());
    EXPECT_EQ(bus.MatrixCount(), 0u) << "a matrix from an incomplete reading";

    bus.Change([&] { bus.displays[0].silentChannel = -1; });
    ASSERT_TRUE(WaitUntil([&] { return !panel.SensorFault(); }));
    EXPECT_TRUE(WaitForMatrix(kStartLightMatrix));
    EXPECT_EQ(Values(*faults), (std::vector<bool>{true, false}));
    EXPECT_TRUE(presence->isEmpty());
}

// Plugged into another port, with a new serial number: the panel's
// diagnostics page shows the display it keeps now, which has the mode's matrix.
TEST_F(DisplayPresenceTest, ADisplayBackUnderAnotherHandleIsShownWithItsIdentityAndGetsTheMode) {
    TLumenToneKeeperFrame& panel = StartIn(12 * 16 + 1);
    ASSERT_TRUE(WaitForMatrices(1));
    const Matrix preset = *LastMatrix();
    bus.Change([&] {
        bus.handleBase = 200;
        bus.displays[0].serial = "SN0002";
    });
    ASSERT_TRUE(WaitUntil([&] { return panel.SerialNumberLabeledEdit->Text() == "SN0002"; }));
    EXPECT_GE(identity->count(), 1);
    ASSERT_NE(panel.FirstDisplay(), nullptr);
    EXPECT_EQ(panel.FirstDisplay()->identity.handle, 200);
    EXPECT_EQ(panel.KeptDisplays().size(), 1u) << "the display under the old handle is no longer kept";
    EXPECT_EQ(bus.MatrixHandles().back(), 200);
    EXPECT_EQ(LastMatrix(), preset);
}

// A hot-plug or resume asks the keepers to look afresh: a display that
// answered all along gets the mode's matrix again, and the displays are
// enumerated once the events have settled.
TEST_F(DisplayPresenceTest, AHotPlugOrResumeResendsTheModesMatrixToADisplayThatAnsweredAllAlong) {
    const struct {
        const char* what;
        void (TLumenToneKeeperFrame::*event)();
        int enumerations;
    } cases[] = {{"hot-plug", &TLumenToneKeeperFrame::DisplaysChanged, 1},
                 {"resume", &TLumenToneKeeperFrame::SystemResumed, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLumenToneKeeperFrame& panel = StartIn(2);
        ASSERT_TRUE(WaitForMatrix(kNeutral));
        const size_t sent = bus.MatrixCount();
        const int enumerations = bus.Enumerations();
        (panel.*c.event)();
        ASSERT_TRUE(WaitForMatrices(sent + 1));
        EXPECT_EQ(LastMatrix(), kNeutral);
        EXPECT_TRUE(WaitUntil([&] { return bus.Enumerations() >= enumerations + c.enumerations; }));
        EXPECT_TRUE(presence->isEmpty()) << "the display never went away";
        frame.reset();
    }
}

}  // namespace
