// The display comes and goes: the panel notices, probes no more than it may,
// and sends the current mode's matrix when the display answers again.
#include <QSignalSpy>
#include <algorithm>

#include "FrameTestFixture.h"

namespace {

using Matrix = std::array<std::array<uint16_t, 3>, 3>;

const Matrix kNeutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};
// The gains of the light the fake display starts with (1436, 1249, 677, 254).
const Matrix kStartLightMatrix = {{{1029, 59, 55}, {59, 977, 54}, {37, 35, 897}}};
constexpr uint32_t kProbeInterval = 5000;
constexpr uint32_t kGoneAfter = DisplayPresence::GoneAfter;
constexpr int kWhiteLevel = 200;  // the "White" edit the panel starts with

// What the display receives for the gains of `light`.
Matrix MatrixOfLight(const SensorReading& light) {
    const GainMatrix gains = ComputeGainMatrix(light.red, light.green, light.blue, kWhiteLevel, light.white);
    Matrix sent{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) sent[r][c] = gains[r][c] < 0 ? 0 : uint16_t(gains[r][c] + 0.5);
    return sent;
}

bool AllZero(const std::array<uint16_t, 9>& sent) {
    return std::all_of(sent.begin(), sent.end(), [](uint16_t v) { return v == 0; });
}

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

    // The automatic loop, started as the main window starts it, with
    // `step` seeing the link time after every pause; the loop ends when
    // `step` returns false (or after an hour of link time).
    void RunAutomatic(const std::function<bool(uint32_t now)>& step) {
        clock.onSleep = [this, step](uint32_t now) {
            if (frame->ColorMode == 0 && (!step(now) || now > 3600000)) frame->ColorMode = 2;
        };
        StartIn(0);
        clock.onSleep = nullptr;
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

        // Switched off: a probe that goes unanswered is not yet an absence;
        // gone once nothing was answered for GoneAfter, said once; then one
        // look per interval (the query and its one retry), writing nothing.
        bus.displays[0].answers = false;
        Pass(kProbeInterval + 500);
        EXPECT_TRUE(panel.DisplayPresent());
        EXPECT_TRUE(presence->isEmpty());
        Pass(kGoneAfter);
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

TEST_F(DisplayPresenceTest, TheAutomaticLoopKeepsItsPausesWhileMissingAndSendsTheLightOfItsReturn) {
    // Off after the first matrix, for 30 s, while the light changes; a loop
    // that stopped pausing would never let the link time reach the return.
    const SensorReading dimmer{1100, 1000, 600, 120};
    uint32_t offAt = 0, onAt = 0, goneAt = 0;
    int queriesGone = 0;
    size_t matricesBeforeOff = 0;
    RunAutomatic([&](uint32_t now) {
        FakeDisplay& display = bus.displays[0];
        if (offAt == 0 && bus.matrices.size() == 1 && now > 10000) {
            offAt = now;
            matricesBeforeOff = bus.matrices.size();
            display.answers = false;
            display.light = dimmer;
        } else if (offAt != 0 && goneAt == 0 && !frame->DisplayPresent()) {
            goneAt = now;
            queriesGone = bus.sensorQueries;
        } else if (goneAt != 0 && onAt == 0 && now - offAt >= 30000) {
            queriesGone = bus.sensorQueries - queriesGone;
            EXPECT_EQ(bus.matrices.size(), matricesBeforeOff) << "written while the display was off";
            onAt = now;
            display.answers = true;
        }
        return onAt == 0 || bus.matrices.size() == matricesBeforeOff;
    });

    ASSERT_NE(goneAt, 0u);
    EXPECT_GE(goneAt - offAt, kGoneAfter) << "gone before it was silent for long";
    EXPECT_LE(goneAt - offAt, kGoneAfter + 6000);
    // Once gone, one look per probe interval: the query and its retry.
    EXPECT_LE(queriesGone, 2 * int((30000 - (goneAt - offAt)) / kProbeInterval + 1));
    ASSERT_EQ(bus.matrices.size(), matricesBeforeOff + 1);
    EXPECT_LE(clock.now - onAt, 10000u) << "the matrix came late after the return";
    EXPECT_EQ(LastMatrix(), MatrixOfLight(dimmer)) << "not the matrix of the light before the outage";
    EXPECT_EQ(PresenceSignals(), (std::vector<bool>{false, true}));
}

// After a return the automatic mode owes the display gains of a reading
// taken after it: also when it never had a matrix (whose gains are not
// computed yet) and when it was silent too briefly to count as gone.
TEST_F(DisplayPresenceTest, AReturnInTheAutomaticModeBringsTheGainsOfAReadingTakenAfterIt) {
    const SensorReading later{900, 850, 500, 400};
    const struct {
        const char* what;
        bool offFromTheStart;
        uint32_t offFor;
        std::vector<bool> presenceSignals;
    } cases[] = {{"before the first matrix", true, 20000, {false, true}},
                 {"after a matrix, gone", false, 20000, {false, true}},
                 {"after a matrix, silent for a moment", false, 3000, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bus.matrices.clear();
        bus.displays[0] = FakeDisplay{};
        bus.displays[0].answers = !c.offFromTheStart;
        DebounceCounter = DebounceCounterAtStart;
        uint32_t offAt = c.offFromTheStart ? 1 : 0, onAt = 0;
        size_t before = 0;
        RunAutomatic([&](uint32_t now) {
            FakeDisplay& display = bus.displays[0];
            if (offAt == 0 && bus.matrices.size() == 1) {
                offAt = now;
                display.answers = false;
            } else if (offAt != 0 && onAt == 0 && now - offAt >= c.offFor) {
                onAt = now;
                before = bus.matrices.size();
                display.answers = true;
                display.light = later;
            }
            return onAt == 0 || bus.matrices.size() == before;
        });
        ASSERT_NE(onAt, 0u);
        ASSERT_EQ(bus.matrices.size(), before + 1);
        EXPECT_LE(clock.now - onAt, 10000u);
        EXPECT_EQ(LastMatrix(), MatrixOfLight(later));
        EXPECT_TRUE(std::none_of(bus.matrices.begin(), bus.matrices.end(), AllZero)) << "an all-zero matrix was sent";
        EXPECT_EQ(PresenceSignals(), c.presenceSignals);
        frame.reset();
    }
}

TEST_F(DisplayPresenceTest, ADisplayBackUnderAnotherHandleIsSelectedShownAndSent) {
    TLumenToneKeeperFrame& panel = StartIn(12 * 16 + 1);
    const Matrix preset = LastMatrix();
    // Plugged into another port, with a new serial number: the look after
    // the unanswered probe finds it afresh, before it would count as gone.
    bus.handleBase = 200;
    bus.displays[0].serial = "SN0002";
    Pass(2 * kProbeInterval + 1000);
    EXPECT_TRUE(panel.DisplayPresent());
    EXPECT_EQ(identity->count(), 1);
    EXPECT_EQ(panel.SerialNumberLabeledEdit->Text(), "SN0002");
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(bus.matrixHandles.back(), 200);
    EXPECT_EQ(LastMatrix(), preset);
    EXPECT_TRUE(presence->isEmpty());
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

// A display whose sensor leaves one channel unanswered still answers: a
// fault of the sensor, not an absence. Nothing flips, nothing is resent, no
// matrix comes from the incomplete readings; once the channel answers again
// the light is followed as before.
TEST_F(DisplayPresenceTest, AChannelThatNeverAnswersIsASensorFaultNotAnAbsence) {
    for (const int channel : {2, 0, 3}) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        bus.matrices.clear();
        bus.displays[0] = FakeDisplay{};
        bus.displays[0].silentChannel = channel;
        DebounceCounter = DebounceCounterAtStart;
        std::unique_ptr<QSignalSpy> faults;
        const uint32_t startAt = clock.now;
        uint32_t healedAt = 0;
        int enumerations = 0;
        clock.onSleep = [&](uint32_t now) {
            if (!faults && frame) {
                faults = std::make_unique<QSignalSpy>(frame.get(), &TLumenToneKeeperFrame::SensorFaultChanged);
                enumerations = bus.enumerations;
            }
            if (healedAt == 0 && now - startAt >= 60000) {
                EXPECT_TRUE(frame->SensorFault());
                EXPECT_TRUE(frame->DisplayPresent());
                EXPECT_TRUE(bus.matrices.empty()) << "a matrix from an incomplete reading";
                EXPECT_EQ(bus.enumerations, enumerations) << "looked for a display that answers";
                healedAt = now;
                bus.displays[0].silentChannel = -1;
            }
            if (healedAt != 0 && !bus.matrices.empty()) frame->ColorMode = 2;
        };
        StartIn(0);
        clock.onSleep = nullptr;

        EXPECT_FALSE(frame->SensorFault());
        EXPECT_TRUE(presence->isEmpty());
        ASSERT_TRUE(faults);
        ASSERT_EQ(faults->count(), 2);
        EXPECT_EQ(faults->at(0).at(0).toBool(), true);
        EXPECT_EQ(faults->at(1).at(0).toBool(), false);
        ASSERT_EQ(bus.matrices.size(), 1u);
        EXPECT_EQ(LastMatrix(), kStartLightMatrix);
        faults.reset();
        frame.reset();
    }
}

// Ending the program stops the link traffic: the transfers it cuts short
// say nothing about the display.
TEST_F(DisplayPresenceTest, EndingTheProgramNeverMarksTheDisplayGone) {
    {
        SCOPED_TRACE("automatic, stopped in the middle of a reading");
        bool stopped = false;
        bus.onSensorRead = [&](int read) {
            if (read == 9 && !stopped) {
                stopped = true;
                frame->ColorMode = 2;  // as the exit command and a termination signal do
                StopLinkTraffic();
            }
        };
        StartIn(0);
        bus.onSensorRead = nullptr;
        ASSERT_TRUE(stopped);
        Pass(3 * kGoneAfter);
        EXPECT_TRUE(frame->DisplayPresent());
        EXPECT_TRUE(presence->isEmpty());
        frame.reset();
    }
    {
        SCOPED_TRACE("manual, probing on after the stop");
        TLumenToneKeeperFrame& panel = StartIn(12 * 16 + 1);
        StopLinkTraffic();
        Pass(3 * kGoneAfter);
        EXPECT_TRUE(panel.DisplayPresent());
        EXPECT_TRUE(presence->isEmpty());
    }
}

// After the look a hot-plug or resume asks for, the automatic loop reads
// the light again: one fresh matrix for the look, and a new one only when
// the light changes.
TEST_F(DisplayPresenceTest, AfterAHotPlugLookTheAutomaticLoopFollowsTheLightAgain) {
    const SensorReading brighter{1700, 1500, 900, 800};
    uint32_t changedAt = 0, lightAt = 0;
    int enumerations = 0;
    RunAutomatic([&](uint32_t now) {
        if (changedAt == 0 && bus.matrices.size() == 1) {
            changedAt = now;
            enumerations = bus.enumerations;
            frame->DisplaysChanged();
        } else if (changedAt != 0 && lightAt == 0 && now - changedAt >= 15000) {
            EXPECT_EQ(bus.enumerations, enumerations + 1);
            EXPECT_EQ(bus.matrices.size(), 2u) << "the look's matrix, and no more while the light stays";
            lightAt = now;
            bus.displays[0].light = brighter;
        }
        return lightAt == 0 || now - lightAt < 15000;
    });
    ASSERT_NE(lightAt, 0u);
    ASSERT_EQ(bus.matrices.size(), 3u);
    EXPECT_EQ(FakeDisplayBus::Rows(bus.matrices[1]), kStartLightMatrix);
    EXPECT_EQ(LastMatrix(), MatrixOfLight(brighter));
}

// Unplugged: the look a hot-plug asks for finds no display at all. The
// automatic loop then looks at the pace of the probes instead of reading
// from no display, tells it gone after the silence, and sends the light's
// gains once it is plugged in again.
TEST_F(DisplayPresenceTest, AnUnplugInTheAutomaticModeLeavesTheLoopLookingUntilTheDisplayIsBack) {
    uint32_t unpluggedAt = 0, backAt = 0;
    size_t readingsBefore = 0;
    std::unique_ptr<QSignalSpy> readings;
    RunAutomatic([&](uint32_t now) {
        if (unpluggedAt == 0 && bus.matrices.size() == 1) {
            readings = std::make_unique<QSignalSpy>(frame.get(), &TLumenToneKeeperFrame::ReadingTaken);
            unpluggedAt = now;
            bus.displays.clear();
            frame->DisplaysChanged();
        } else if (unpluggedAt != 0 && backAt == 0 && now - unpluggedAt >= 20000) {
            EXPECT_FALSE(frame->DisplayPresent());
            readingsBefore = size_t(readings->count());
            backAt = now;
            bus.displays = {FakeDisplay{}};
            frame->DisplaysChanged();
        }
        return backAt == 0 || bus.matrices.size() == 1;
    });
    ASSERT_NE(backAt, 0u);
    EXPECT_EQ(readingsBefore, 0u) << "a reading published while no display was there";
    ASSERT_EQ(bus.matrices.size(), 2u);
    EXPECT_LE(clock.now - backAt, 10000u);
    EXPECT_EQ(LastMatrix(), kStartLightMatrix);
    EXPECT_EQ(PresenceSignals(), (std::vector<bool>{false, true}));
}

// A power cycle that keeps the display on its bus and handle: the connector
// change comes while it is still off, the look it asks for goes unanswered,
// and the mode's matrix still goes out once the display answers.
TEST_F(DisplayPresenceTest, AHotPlugDuringAPowerBlipResendsOnceTheDisplayAnswers) {
    for (const uint32_t blip : {1000u, 7000u}) {
        SCOPED_TRACE(testing::Message() << blip << " ms off");
        bus.matrices.clear();
        bus.displays[0] = FakeDisplay{};
        TLumenToneKeeperFrame& panel = StartIn(12 * 16 + 1);
        const Matrix preset = LastMatrix();
        Pass(1000);
        bus.displays[0].answers = false;
        panel.DisplaysChanged();
        Pass(blip);
        bus.displays[0].answers = true;
        Pass(kProbeInterval + 500);
        ASSERT_EQ(bus.matrices.size(), 2u);
        EXPECT_EQ(LastMatrix(), preset);
        EXPECT_EQ(bus.matrixHandles.back(), bus.matrixHandles.front()) << "the same handle";
        EXPECT_TRUE(presence->isEmpty());
        frame.reset();
    }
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
