// Gentle changes in the control panel, on the fake display and clock: a new
// matrix fades in over the stored time from the one in force, the first one
// and the one after a return go at once, the automatic mode's gains are
// taken at the stored strength, and both settings are kept and shown.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <algorithm>

#include "DisplayPresence.h"
#include "FrameTestFixture.h"
#include "MatrixFade.h"

namespace {

using Matrix = std::array<std::array<uint16_t, 3>, 3>;

constexpr int k350LuxD65 = 12 * 16 + 1;
const Matrix kNeutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};

// A matrix as the display receives it: each gain rounded, negatives 0.
Matrix Wire(const GainMatrix& gains) {
    Matrix wire{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) wire[r][c] = uint16_t(std::max(0, int(gains[r][c] + 0.5)));
    return wire;
}

const GainMatrix k350LuxD65Gains = ComputeGainMatrix(1000, 1000, 1000, 200, 3500);
const GainMatrix k1LuxAGains = ComputeGainMatrix(1429, 1001, 569, 200, 10);

// The steps a fade of `fadeMs` takes from `from` to `to`: as many as keep
// each step unseen, within the fade time's count.
size_t StepsOfFade(const GainMatrix& from, const GainMatrix& to, int fadeMs) {
    return size_t(MatrixFade::StepsUnseen(from, to, MatrixFade::MostSteps(uint32_t(fadeMs))));
}

class FadeAndStrengthTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // When each matrix reached the display: its write's settle pause
        // sleeps right after it.
        clock.onSleep = [this](uint32_t now) {
            while (writeTimes.size() < bus.matrices.size()) writeTimes.push_back(now);
        };
    }

    TLumenToneKeeperFrame& StartWith(const QByteArray& settings) {
        WriteSettings("[CurrentUserSettings]\n" + settings);
        TLumenToneKeeperFrame& panel = Start();
        panel.AutoChangeColorStartTimerTimer(nullptr);  // the stored mode, as the main window starts it
        return panel;
    }

    // Outside the automatic loop the fade timer writes the steps: link time
    // passes a millisecond at a time, the timer firing at every one, until
    // it has nothing left to do (or `bound` ms have passed).
    void RunFadeTimer(uint32_t bound = 20000) {
        for (const uint32_t end = clock.now + bound; frame->FadeTimer->Enabled() && clock.now < end;) {
            ++clock.now;
            frame->FadeTimerTimer(nullptr);
        }
    }

    std::vector<Matrix> MatricesFrom(size_t first) const {
        std::vector<Matrix> rows;
        for (size_t i = first; i < bus.matrices.size(); ++i) rows.push_back(FakeDisplayBus::Rows(bus.matrices[i]));
        return rows;
    }

    // Every gain of `steps` moves one way from `from` to `to`, never past
    // either; the last step is `to`.
    static void ExpectOneWay(const Matrix& from, const Matrix& to, const std::vector<Matrix>& steps) {
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), to);
        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 3; ++c) {
                int previous = from[r][c];
                const int direction = to[r][c] > from[r][c] ? 1 : (to[r][c] < from[r][c] ? -1 : 0);
                for (const Matrix& step : steps) {
                    EXPECT_GE((step[r][c] - previous) * direction, 0) << "row " << r << " element " << c;
                    EXPECT_GE(step[r][c], std::min(from[r][c], to[r][c]));
                    EXPECT_LE(step[r][c], std::max(from[r][c], to[r][c]));
                    previous = step[r][c];
                }
            }
    }

    std::vector<uint32_t> writeTimes;
};

TEST_F(FadeAndStrengthTest, APresetFadesInOverTheStoredTimeAfterTheFirstOneWentAtOnce) {
    // Strength does not touch presets, whatever it is.
    for (const int transitionMs : {0, 1000, 3000}) {
        SCOPED_TRACE(transitionMs);
        const size_t writes = transitionMs == 0 ? 1 : StepsOfFade(k1LuxAGains, k350LuxD65Gains, transitionMs);
        EXPECT_GT(writes, transitionMs == 0 ? 0u : 3u) << "the second preset is far from the first";
        bus.matrices.clear();
        writeTimes.clear();
        TLumenToneKeeperFrame& panel =
            StartWith("ColorMode=1\nAdaptationStrength=0\nTransitionMs=" + QByteArray::number(transitionMs) + "\n");
        ASSERT_EQ(bus.matrices.size(), 1u) << "the first matrix after start goes at once";
        EXPECT_EQ(LastMatrix(), Wire(k1LuxAGains));

        panel.ColorChangeRadioGroup->SetItemIndex(1);
        panel.Lux350ComboBox->SetItemIndex(2);
        const uint32_t chosenAt = clock.now;
        panel.Lux350ComboBoxChange(panel.Lux350ComboBox);
        EXPECT_EQ(bus.matrices.size(), transitionMs == 0 ? 2u : 1u) << "without a fade time it jumps at once";
        RunFadeTimer();

        const std::vector<Matrix> steps = MatricesFrom(1);
        ASSERT_EQ(steps.size(), writes);
        ExpectOneWay(Wire(k1LuxAGains), Wire(k350LuxD65Gains), steps);
        EXPECT_GE(writeTimes.back() - chosenAt, uint32_t(transitionMs));
        EXPECT_LE(writeTimes.back() - chosenAt, uint32_t(transitionMs) + 500);
        for (size_t i = 2; i < writeTimes.size(); ++i) EXPECT_GE(writeTimes[i] - writeTimes[i - 1], 80u);
        EXPECT_EQ(panel.LastMatrixSent(), k350LuxD65Gains);
        EXPECT_EQ(panel.ColorMode, k350LuxD65);
        frame.reset();
    }
}

TEST_F(FadeAndStrengthTest, ANewChoiceMidFadeGoesOnFromTheMatrixInForce) {
    TLumenToneKeeperFrame& panel = StartWith("ColorMode=1\nTransitionMs=3000\n");
    panel.Lux350ComboBox->SetItemIndex(2);
    panel.Lux350ComboBoxChange(panel.Lux350ComboBox);
    RunFadeTimer(1500);
    ASSERT_GE(bus.matrices.size(), 4u);
    const Matrix inForce = LastMatrix();
    const size_t before = bus.matrices.size();

    panel.ColorChangeRadioGroup->SetItemIndex(2);
    panel.ColorChangeRadioGroupClick(panel.ColorChangeRadioGroup);
    panel.AutoChangeColorStartTimerTimer(nullptr);  // the mode start timer's tick: the neutral matrix
    RunFadeTimer();
    const std::vector<Matrix> steps = MatricesFrom(before);
    // The size of what is left of the change sets the count: a visible one.
    EXPECT_GE(steps.size(), 2u);
    EXPECT_LE(steps.size(), size_t(MatrixFade::MostSteps(3000)));
    ExpectOneWay(inForce, kNeutral, steps);
}

TEST_F(FadeAndStrengthTest, TheMatrixAfterTheDisplayReturnsGoesAtOnce) {
    TLumenToneKeeperFrame& panel = StartWith("ColorMode=1\nTransitionMs=3000\n");
    panel.Lux350ComboBox->SetItemIndex(2);
    panel.Lux350ComboBoxChange(panel.Lux350ComboBox);
    RunFadeTimer(1000);
    const size_t sent = bus.matrices.size();
    ASSERT_GE(sent, 3u);
    bus.displays[0].answers = false;  // switched off mid-fade: the step fails, the rest is dropped
    RunFadeTimer();
    EXPECT_FALSE(panel.FadeTimer->Enabled());
    // Gone once it answered nothing for a while.
    for (int look = 0; look < 3 && panel.DisplayPresent(); ++look) {
        clock.now += DisplayPresence::GoneAfter / 2;
        panel.PresenceTimerTimer(nullptr);
    }
    EXPECT_FALSE(panel.DisplayPresent());

    bus.displays[0].answers = true;
    clock.now += 5000;
    panel.PresenceTimerTimer(nullptr);  // the look that finds it again
    ASSERT_TRUE(panel.DisplayPresent());
    ASSERT_EQ(bus.matrices.size(), sent + 1);
    EXPECT_EQ(LastMatrix(), Wire(k350LuxD65Gains));
    EXPECT_FALSE(panel.FadeTimer->Enabled());
}

TEST_F(FadeAndStrengthTest, TheAutomaticLoopFadesAtItsStrengthWhileItGoesOnReading) {
    struct Case {
        int transitionMs;
        int strength;
    };
    const GainMatrix startLight = ComputeGainMatrix(1436, 1249, 677, 200, 254);
    // Far enough that a fade shows it in several steps.
    const GainMatrix redderLight = ComputeGainMatrix(2400, 1249, 677, 200, 254);
    for (const Case c : {Case{0, 100}, Case{1000, 100}, Case{3000, 40}, Case{1000, 0}}) {
        SCOPED_TRACE(std::to_string(c.transitionMs) + " ms, " + std::to_string(c.strength) + " %");
        bus.matrices.clear();
        writeTimes.clear();
        std::vector<int> readsAtWrite;
        std::vector<uint32_t> turnStarts;
        const size_t stepsOfTheChange = c.transitionMs == 0
                                            ? 1
                                            : StepsOfFade(BlendTowardNeutral(startLight, c.strength),
                                                          BlendTowardNeutral(redderLight, c.strength), c.transitionMs);
        size_t wanted = 1 + stepsOfTheChange;
        bus.onSensorRead = [&](int read) {
            if (read % 4 == 0) turnStarts.push_back(clock.now);
            while (readsAtWrite.size() < bus.matrices.size()) readsAtWrite.push_back(bus.sensorReads);
            if (bus.matrices.size() == 1) bus.displays[0].light.red = 2400;  // two thirds more red
            if (bus.matrices.size() >= wanted || bus.sensorReads > 4000) frame->ColorMode = 2;
        };
        bus.displays[0].light = {1436, 1249, 677, 254};
        StartWith("ColorMode=0\nTransitionMs=" + QByteArray::number(c.transitionMs) +
                  "\nAdaptationStrength=" + QByteArray::number(c.strength) + "\n");
        bus.onSensorRead = nullptr;

        ASSERT_EQ(bus.matrices.size(), wanted);
        const Matrix first = FakeDisplayBus::Rows(bus.matrices[0]);
        EXPECT_EQ(first, Wire(BlendTowardNeutral(startLight, c.strength)));
        ExpectOneWay(first, Wire(BlendTowardNeutral(redderLight, c.strength)), MatricesFrom(1));
        // The loop read the sensor on between the steps, turn after turn: a
        // reading and the 500 ms wait, which a step due at its very end may
        // outlast by one write's pause.
        if (c.transitionMs > 0 && c.strength > 0) {
            EXPECT_GT(stepsOfTheChange, 2u);
            EXPECT_GT(readsAtWrite.back(), readsAtWrite[1]);
        }
        for (size_t i = 1; i < turnStarts.size(); ++i) {
            EXPECT_GE(turnStarts[i] - turnStarts[i - 1], 980u);
            EXPECT_LT(turnStarts[i] - turnStarts[i - 1], 980u + 80u + 80u);  // a turn that wrote a matrix itself
        }
        EXPECT_LE(writeTimes.back() - writeTimes[1], uint32_t(c.transitionMs) + 500);
        // The diagnostics page keeps the computed gains; the display got the blend.
        EXPECT_EQ(*frame->Gains, redderLight);
        frame.reset();
    }
}

TEST_F(FadeAndStrengthTest, AFadeTheAutomaticLoopLeavesIsFinishedByTheTimer) {
    bus.onSensorRead = [&](int) {
        if (bus.matrices.size() == 1) bus.displays[0].light.red = 2400;
        if (bus.matrices.size() >= 3) frame->ColorMode = 1;  // mode changed mid-fade: the loop ends
    };
    StartWith("ColorMode=0\nTransitionMs=10000\n");
    bus.onSensorRead = nullptr;
    const GainMatrix redder = ComputeGainMatrix(2400, 1249, 677, 200, 254);
    const size_t all = 1 + StepsOfFade(ComputeGainMatrix(1436, 1249, 677, 200, 254), redder, 10000);
    ASSERT_LT(bus.matrices.size(), all);
    EXPECT_TRUE(frame->FadeTimer->Enabled());
    RunFadeTimer();
    EXPECT_EQ(bus.matrices.size(), all);
    EXPECT_EQ(LastMatrix(), Wire(redder));
}

TEST_F(FadeAndStrengthTest, SettingsAreCheckedStoredAnnouncedAndAppliedAtOnce) {
    WriteSettings("[CurrentUserSettings]\nColorMode=0\n");
    TLumenToneKeeperFrame& panel = Start();  // automatic, its loop not started
    panel.GetRGBGainButtonClick(nullptr);    // the start values' gains, as a turn computes them
    panel.SetRGBGainButtonClick();
    ASSERT_EQ(bus.matrices.size(), 1u);
    QSignalSpy transitions(&panel, &TLumenToneKeeperFrame::TransitionMsChanged);
    QSignalSpy strengths(&panel, &TLumenToneKeeperFrame::AdaptationStrengthChanged);
    const QByteArray before = ReadSettings();

    for (int refused : {-1, 10001}) EXPECT_FALSE(panel.SetTransitionMs(refused));
    for (int refused : {-1, 101}) EXPECT_FALSE(panel.SetAdaptationStrength(refused));
    EXPECT_EQ(ReadSettings(), before);
    EXPECT_EQ(panel.TransitionMs(), 0);
    EXPECT_EQ(panel.AdaptationStrength(), 100);
    EXPECT_TRUE(transitions.isEmpty());

    ASSERT_TRUE(panel.SetAdaptationStrength(0));  // no fade time: the neutral matrix at once
    EXPECT_EQ(bus.matrices.size(), 2u);
    EXPECT_EQ(LastMatrix(), kNeutral);
    ASSERT_TRUE(panel.SetTransitionMs(10000));
    ASSERT_TRUE(panel.SetAdaptationStrength(50));  // fades back toward half the adaptation
    EXPECT_EQ(bus.matrices.size(), 2u);
    RunFadeTimer();
    EXPECT_EQ(bus.matrices.size(),
              2u + StepsOfFade(BlendTowardNeutral(*panel.Gains, 0), BlendTowardNeutral(*panel.Gains, 50), 10000));
    EXPECT_EQ(LastMatrix(), Wire(BlendTowardNeutral(*panel.Gains, 50)));

    ASSERT_TRUE(panel.UserSettingsIniFile->WaitForWrites());
    const IniFile settings(SettingsPath());
    EXPECT_EQ(settings.ReadInteger("CurrentUserSettings", "TransitionMs", -1), 10000);
    EXPECT_EQ(settings.ReadInteger("CurrentUserSettings", "AdaptationStrength", -1), 50);
    EXPECT_EQ(transitions.size(), 1);
    EXPECT_EQ(strengths.size(), 2);
    EXPECT_EQ(panel.FadeTimeComboBox->currentText(), "10 s");
    EXPECT_EQ(panel.StrengthSlider->value(), 50);
    EXPECT_EQ(panel.StrengthValueLabel->text(), "50 %");
}

TEST_F(FadeAndStrengthTest, UnusableStoredValuesReadAsTheDefaultsAndStayInTheFile) {
    struct Case {
        const char* transition;
        const char* strength;
        int transitionMs;
        int percent;
    };
    const Case cases[] = {
        {"abc", "", 0, 100},         {"-1", "-5", 0, 100},   {"10001", "101", 0, 100},
        {"0x3E8", "0x32", 1000, 50}, {"2500", "0", 2500, 0}, {"10000", "100", 10000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transition);
        const QByteArray stored = QByteArray("[CurrentUserSettings]\nTransitionMs=") + c.transition +
                                  "\nColorMode=81\nAdaptationStrength=" + c.strength + "\nAutoStartEnabled=1\n";
        WriteSettings(stored);
        TLumenToneKeeperFrame& panel = Start();
        EXPECT_EQ(panel.TransitionMs(), c.transitionMs);
        EXPECT_EQ(panel.AdaptationStrength(), c.percent);
        EXPECT_EQ(panel.ColorMode, 81);
        EXPECT_EQ(ReadSettings(), stored);
        EXPECT_EQ(panel.FadeTimeComboBox->currentData().toInt(), c.transitionMs);
        frame.reset();
    }
}

TEST_F(FadeAndStrengthTest, TheControlsAreNamedReachedByKeyboardAndInEachLanguage) {
    TLumenToneKeeperFrame& panel = StartWith("ColorMode=2\n");
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // Each control is labelled by its label (a list's own name is its item).
    auto name = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
    auto labelOf = [](QWidget* widget) {
        const auto relations = QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label);
        return relations.isEmpty() ? QString() : relations.first().first->text(QAccessible::Name);
    };
    EXPECT_EQ(labelOf(panel.FadeTimeComboBox), "Fade time:");
    EXPECT_EQ(labelOf(panel.StrengthSlider), "Adaptation strength:");
    EXPECT_EQ(name(panel.StrengthSlider), "Adaptation strength:");
    EXPECT_EQ(panel.FadeTimeComboBox->count(), 4);
    EXPECT_EQ(panel.FadeTimeComboBox->itemText(0), "Off");
    EXPECT_EQ(panel.FadeTimeComboBox->itemText(2), "3 s");

    panel.LumenToneKeeperPageControl->SetActivePageIndex(0);
    panel.FadeTimeComboBox->setFocus();
    QTest::keyClick(panel.FadeTimeComboBox, Qt::Key_Down);
    EXPECT_EQ(panel.TransitionMs(), 1000);
    QTest::keyClick(panel.FadeTimeComboBox, Qt::Key_Tab);
    EXPECT_TRUE(panel.StrengthSlider->hasFocus());
    QTest::keyClick(panel.StrengthSlider, Qt::Key_Left);
    EXPECT_EQ(panel.AdaptationStrength(), 95);
    ASSERT_TRUE(panel.UserSettingsIniFile->WaitForWrites());
    const IniFile settings(SettingsPath());
    EXPECT_EQ(settings.ReadInteger("CurrentUserSettings", "TransitionMs", -1), 1000);
    EXPECT_EQ(settings.ReadInteger("CurrentUserSettings", "AdaptationStrength", -1), 95);

    panel.UpdateInterfaceByLanguage(&panel, "日本語");
    EXPECT_EQ(panel.FadeTimeLabel->text(), "フェード時間:");
    EXPECT_EQ(panel.FadeTimeComboBox->itemText(0), "オフ");
    EXPECT_EQ(panel.FadeTimeComboBox->currentText(), "1 秒");
    EXPECT_EQ(panel.StrengthValueLabel->text(), "95 %");
    EXPECT_EQ(labelOf(panel.StrengthSlider), "適応の強さ:");
}

}  // namespace
