// The display comes and goes: the panel notices, probes no more than it may,
// and sends the current mode's matrix when the display answers again.
#include <QSignalSpy>

#include "FrameTestFixture.h"

namespace {

using Matrix = std::array<std::array<uint16_t, 3>, 3>;

const Matrix kNeutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};
// The gains of the light the fake display starts with (1436, 1249, 677, 254).
const Matrix kStartLightMatrix = {{{1029, 59, 55}, {59, 977, 54}, {37, 35, 897}}};
constexpr uint32_t kProbeInterval = 5000;

class DisplayPresenceTest : public FrameTest {
protected:
    // The panel in the stored mode, started as the main window starts it.
    TLumenToneKeeperFrame& StartIn(int colorMode) {
        WriteSettings("[CurrentUserSettings]\nColorMode=" + QByteArray::number(colorMode) + "\n");
        TLumenToneKeeperFrame& panel = Start();
        presence = std::make_unique<QSignalSpy>(&panel, &TLumenToneKeeperFrame::DisplayPresenceChanged);
        identity = std::make_unique<QSignalSpy>(&panel, &TLumenToneKeeperFrame::DisplayIdentityChanged);
        panel.AutoChangeColorStartTimerTimer(nullptr);
        return panel;
    }

    // Manual and disabled mode: `ms` of link time pass in steps of 100 ms,
    // the presence timer firing at every step (more often than it does).
    void Pass(uint32_t ms) {
        for (uint32_t end = clock.now + ms; clock.now < end;) {
            clock.Sleep(100);
            frame->PresenceTimerTimer(nullptr);
        }
    }

    // The sensor queries sent in `ms` of link time.
    int QueriesIn(uint32_t ms) {
        const int before = bus.sensorQueries;
        Pass(ms);
        return bus.sensorQueries - before;
    }

    std::vector<bool> PresenceSignals() const {
        std::vector<bool> values;
        for (const QList<QVariant>& s : *presence) values.push_back(s.at(0).toBool());
        return values;
    }

    std::unique_ptr<QSignalSpy> presence;
    std::unique_ptr<QSignalSpy> identity;
};

TEST_F(DisplayPresenceTest, ManualAndDisabledModeProbeRarelyAndResendTheirMatrixOnReturn) {
    struct Case {
        const char* what;
        int colorMode;
    };
    const Case cases[] = {{"manual 350 lux D65", 12 * 16 + 1}, {"disabled", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus.matrices.clear();
        bus.displays[0].answers = true;
        TLumenToneKeeperFrame& panel = StartIn(c.colorMode);
        ASSERT_EQ(bus.matrices.size(), 1u);
        const Matrix sent = LastMatrix();
        EXPECT_EQ(sent == kNeutral, c.colorMode == 2);
        const int queriesBefore = bus.sensorQueries;

        // Present: one query per probe interval, nothing written.
        EXPECT_LE(QueriesIn(60000), 12);
        EXPECT_GE(bus.sensorQueries - queriesBefore, 11);
        EXPECT_EQ(bus.matrices.size(), 1u);
        EXPECT_TRUE(panel.DisplayPresent());

        // Switched off: noticed at the next probe, said once; then one look
        // per interval (the query and its one retry), writing nothing.
        bus.displays[0].answers = false;
        Pass(kProbeInterval + 500);
        EXPECT_FALSE(panel.DisplayPresent());
        const int enumerations = bus.enumerations;
        EXPECT_LE(QueriesIn(60000), 2 * 12);
        EXPECT_LE(bus.enumerations - enumerations, 12);
        EXPECT_GE(bus.enumerations - enumerations, 11);
        EXPECT_EQ(bus.matrices.size(), 1u);

        // On again: within one interval the mode's matrix goes out again.
        bus.displays[0].answers = true;
        Pass(kProbeInterval + 500);
        EXPECT_TRUE(panel.DisplayPresent());
        ASSERT_EQ(bus.matrices.size(), 2u);
        EXPECT_EQ(LastMatrix(), sent);
        EXPECT_EQ(PresenceSignals(), (std::vector<bool>{false, true}));
        EXPECT_EQ(identity->count(), 0) << "the same display came back";
        frame.reset();
    }
}

TEST_F(DisplayPresenceTest, TheAutomaticLoopKeepsItsPausesWritesNothingWhileMissingAndResendsAtOnce) {
    // A loop that stopped pausing would never let the link time reach the
    // scenario's next step.
    bool off = false;
    int queriesWhileOff = 0;
    size_t matricesBeforeOff = 0;
    uint32_t offAt = 0;
    clock.onSleep = [&](uint32_t now) {
        if (!off && bus.matrices.size() == 1 && now > 10000) {
            off = true;
            offAt = now;
            matricesBeforeOff = bus.matrices.size();
            bus.displays[0].answers = false;
            queriesWhileOff = bus.sensorQueries;
        } else if (off && bus.displays[0].answers == false && now - offAt >= 30000) {
            queriesWhileOff = bus.sensorQueries - queriesWhileOff;
            EXPECT_EQ(bus.matrices.size(), matricesBeforeOff) << "written while the display was off";
            bus.displays[0].answers = true;
        } else if (off && bus.displays[0].answers && now - offAt >= 30000 + kProbeInterval + 1000) {
            frame->ColorMode = 2;  // ends the loop
        }
    };
    StartIn(0);
    clock.onSleep = nullptr;

    ASSERT_TRUE(off);
    // The failed reading that noticed it makes six queries with retries,
    // every look after it one query and its retry.
    EXPECT_LE(queriesWhileOff, 6 * 2 + 2 * 7);
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(LastMatrix(), kStartLightMatrix) << "the last matrix, with no change of light";
    EXPECT_EQ(PresenceSignals(), (std::vector<bool>{false, true}));
}

TEST_F(DisplayPresenceTest, ADisplayBackUnderAnotherHandleIsSelectedShownAndSent) {
    TLumenToneKeeperFrame& panel = StartIn(12 * 16 + 1);
    const Matrix preset = LastMatrix();
    // Unplugged, then plugged into another port, with a new serial number.
    bus.handleBase = 200;
    bus.displays[0].serial = "SN0002";
    Pass(2 * kProbeInterval + 1000);
    EXPECT_TRUE(panel.DisplayPresent());
    EXPECT_EQ(identity->count(), 1);
    EXPECT_EQ(panel.SerialNumberLabeledEdit->Text(), "SN0002");
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(bus.matrixHandles.back(), 200);
    EXPECT_EQ(LastMatrix(), preset);
    EXPECT_EQ(PresenceSignals(), (std::vector<bool>{false, true}));
}

TEST_F(DisplayPresenceTest, AHotPlugOrResumeLooksAfreshOnceSettledAndResendsToADisplayThatAnsweredAllAlong) {
    const struct {
        const char* what;
        void (TLumenToneKeeperFrame::*event)();
    } cases[] = {{"hot-plug", &TLumenToneKeeperFrame::DisplaysChanged},
                 {"resume", &TLumenToneKeeperFrame::SystemResumed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bus.matrices.clear();
        TLumenToneKeeperFrame& panel = StartIn(2);
        Pass(1000);
        const int enumerations = bus.enumerations;
        // A burst of events: one look, half a second after the last.
        (panel.*c.event)();
        Pass(300);
        (panel.*c.event)();
        Pass(300);
        EXPECT_EQ(bus.enumerations, enumerations) << "looked before the events settled";
        Pass(300);
        EXPECT_EQ(bus.enumerations, enumerations + 1);
        ASSERT_EQ(bus.matrices.size(), 2u);
        EXPECT_EQ(LastMatrix(), kNeutral);
        EXPECT_TRUE(presence->isEmpty()) << "the display never went away";
        frame.reset();
    }
}

TEST_F(DisplayPresenceTest, TheBrightnessTheProgramSetIsSentAgainWithTheMatrix) {
    TLumenToneKeeperFrame& panel = StartIn(2);
    panel.BrightnessTrackBar->SetPosition(77);
    ASSERT_EQ(bus.vcpWrites.size(), 1u);
    bus.displays[0].answers = false;
    Pass(kProbeInterval + 500);
    bus.displays[0].answers = true;
    Pass(kProbeInterval + 500);
    ASSERT_EQ(bus.vcpWrites.size(), 2u);
    EXPECT_EQ(bus.vcpWrites.back(), (std::vector<uint8_t>{0x03, 0x10, 0x00, 77}));
}

}  // namespace

// The presence timer wakes the program only when a look is due: the rest of
// the probe interval after a look, the settle time after a hot-plug, a
// second's retry when a wait put the look off, and in the automatic mode
// (whose loop looks itself) a probe interval.
TEST_F(DisplayPresenceTest, ThePresenceTimerFiresOnlyWhenALookIsDue) {
    TLumenToneKeeperFrame& panel = StartIn(2);
    Pass(DisplayPresence::ProbeInterval);  // a look was made on the last step
    EXPECT_GE(panel.PresenceTimer->Interval(), int(DisplayPresence::ProbeInterval) - 100);
    EXPECT_LE(panel.PresenceTimer->Interval(), int(DisplayPresence::ProbeInterval));

    panel.DisplaysChanged();
    EXPECT_EQ(panel.PresenceTimer->Interval(), int(DisplayPresence::CheckSettle));

    ++PumpedDelayDepth;
    clock.Sleep(DisplayPresence::CheckSettle);
    panel.PresenceTimerTimer(nullptr);
    --PumpedDelayDepth;
    EXPECT_EQ(panel.PresenceTimer->Interval(), 1000);

    panel.ColorMode = 0;
    panel.PresenceTimerTimer(nullptr);
    EXPECT_EQ(panel.PresenceTimer->Interval(), int(DisplayPresence::ProbeInterval));
}
