// Gentle changes in the control panel: the fade time and the strength are
// checked, stored, announced, shown and handed to the keepers at once, and
// their controls are named, reached by keyboard and in each language.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>

#include "FrameTestFixture.h"
#include "MatrixFade.h"

namespace {

using Matrix = FakeDisplayBus::Matrix;

// 1024 stands for a gain of 1, so this is the identity matrix, the one a strength of 0 leads to.
const Matrix kNeutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};
// The gains of the fake display's light at the start value of the "White" edit.
const GainMatrix kStartLightGains = ComputeGainMatrix(1436, 1249, 677, 200, 254);

class FadeAndStrengthTest : public FrameTest {
protected:
    // `settings` holds bare key lines, each ended by a newline, which land under the one section
    // header written here. The file has to be there before Start(), which reads it. Calling the
    // timer's handler by hand puts the keepers in the stored mode; before that step they send no
    // matrix.
    TLumenToneKeeperFrame& StartWith(const QByteArray& settings) {
        WriteSettings("[CurrentUserSettings]\n" + settings);
        TLumenToneKeeperFrame& panel = Start();
        panel.AutoChangeColorStartTimerTimer(nullptr);  // the stored mode, as the main window starts it
        return panel;
    }
};

TEST_F(FadeAndStrengthTest, SettingsAreCheckedStoredAnnouncedAndAppliedAtOnce) {
    TLumenToneKeeperFrame& panel = StartWith("ColorMode=0\n");
    ASSERT_TRUE(WaitForMatrix(WireMatrix(kStartLightGains)));
    QSignalSpy transitions(&panel, &TLumenToneKeeperFrame::TransitionMsChanged);
    QSignalSpy strengths(&panel, &TLumenToneKeeperFrame::AdaptationStrengthChanged);
    // A snapshot of the whole file: the refused values below must leave every byte of it as it is.
    const QByteArray before = ReadSettings();

    // These are the nearest values outside the accepted ranges, 0 to 10000 ms and 0 to 100 %.
    for (int refused : {-1, 10001}) EXPECT_FALSE(panel.SetTransitionMs(refused));
    for (int refused : {-1, 101}) EXPECT_FALSE(panel.SetAdaptationStrength(refused));
    EXPECT_EQ(ReadSettings(), before);
    EXPECT_EQ(panel.TransitionMs(), 0);
    EXPECT_EQ(panel.AdaptationStrength(), 100);
    EXPECT_TRUE(transitions.isEmpty());

    // The order matters: the fade time is still 0 here, so neutral arrives in one step and gives
    // the later fade a known start.
    ASSERT_TRUE(panel.SetAdaptationStrength(0));  // no fade time: the neutral matrix at once
    ASSERT_TRUE(WaitForMatrix(kNeutral));
    const size_t sent = bus.MatrixCount();
    // The fade time is set before the strength, so that the change to 50 % is the one that fades.
    ASSERT_TRUE(panel.SetTransitionMs(10000));
    ASSERT_TRUE(panel.SetAdaptationStrength(50));  // fades back toward half the adaptation
    ASSERT_TRUE(WaitForMatrix(WireMatrix(BlendTowardNeutral(kStartLightGains, 50))));
    // A jump would add exactly one matrix to `sent`; more than one shows that steps between
    // neutral and the goal were sent too.
    EXPECT_GT(bus.MatrixCount(), sent + 1) << "the keeper did not take the fade time";

    // A setter can return before its write has reached the disk, so the file is read only after
    // this wait.
    ASSERT_TRUE(panel.UserSettingsIniFile->WaitForWrites());
    const IniFile settings(SettingsPath());
    // The default of -1 is no valid setting, so a missing key fails the check instead of passing
    // for a value.
    EXPECT_EQ(settings.ReadInteger("CurrentUserSettings", "TransitionMs", -1), 10000);
    EXPECT_EQ(settings.ReadInteger("CurrentUserSettings", "AdaptationStrength", -1), 50);
    // One accepted fade time (0 to 10000) and two accepted strengths (100 to 0, then 0 to 50): the
    // four refused calls announced nothing.
    EXPECT_EQ(transitions.size(), 1);
    EXPECT_EQ(strengths.size(), 2);
    EXPECT_EQ(panel.FadeTimeComboBox->currentText(), "10 s");
    EXPECT_EQ(panel.StrengthSlider->value(), 50);
    EXPECT_EQ(panel.StrengthValueLabel->text(), "50 %");
    ASSERT_TRUE(panel.Keepers().Mode().has_value());
    EXPECT_EQ(panel.Keepers().Mode()->fadeMs, 10000);
    EXPECT_EQ(panel.Keepers().Mode()->strengthPercent, 50);
}

// The stored fade time reaches the keepers with the mode: a preset after
// the first one comes in several steps, the last of them the preset.
TEST_F(FadeAndStrengthTest, TheStoredFadeTimeGoesWithTheMode) {
    TLumenToneKeeperFrame& panel = StartWith("ColorMode=1\nTransitionMs=1000\n");
    ASSERT_TRUE(WaitForMatrix(WireMatrix(ComputeGainMatrix(1429, 1001, 569, 200, 10))));
    // Waits until nothing more is under way, so that the count below can't miss a late matrix of
    // the first preset.
    ASSERT_TRUE(Settle());
    const size_t sent = bus.MatrixCount();
    EXPECT_EQ(sent, 1u) << "the first matrix goes at once";
    panel.ChoosePreset(9);  // 350Lux / D65
    ASSERT_TRUE(WaitForMatrix(WireMatrix(ComputeGainMatrix(1000, 1000, 1000, 200, 3500))));
    // With a fade time of 1000 ms the new preset takes more than the single matrix that a jump
    // would add.
    EXPECT_GT(bus.MatrixCount(), sent + 1);
}

// Each case stores both values, starts a panel on them and compares what it reads with the file,
// which the start must not tidy up.
TEST_F(FadeAndStrengthTest, UnusableStoredValuesReadAsTheDefaultsAndStayInTheFile) {
    struct Case {
        const char* transition;
        const char* strength;
        int transitionMs;
        int percent;
    };
    // Text, an empty value and numbers just out of range fall back to 0 ms and 100 %, each key on
    // its own. Hexadecimal is accepted: 0x3E8 is 1000 and 0x32 is 50. A strength of 0 is a valid
    // value, not a missing one, and the last row holds both upper limits.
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
        EXPECT_EQ(panel.ColorMode.Stored(), 81);
        EXPECT_EQ(ReadSettings(), stored);
        // 2500 ms is not one of the list's four usual choices (0, 1, 3 and 10 s), so the list has
        // to take in the stored value for this to hold.
        EXPECT_EQ(panel.FadeTimeComboBox->currentData().toInt(), c.transitionMs);
        // Ends this panel before the next round rewrites its settings; `panel` must not be used
        // after this.
        frame.reset();
    }
}

TEST_F(FadeAndStrengthTest, TheControlsAreNamedReachedByKeyboardAndInEachLanguage) {
    TLumenToneKeeperFrame& panel = StartWith("ColorMode=2\n");
    panel.show();
    panel.activateWindow();
    // Key presses and focus below depend on the window being active, which the window system
    // grants only after a while.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // Each control is labelled by its label (a list's own name is its item).
    auto name = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
    auto labelOf = [](QWidget* widget) {
        const auto relations = QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label);
        // A control without a label gives an empty string, so the comparison fails with a message
        // instead of reading the first entry of an empty list.
        return relations.isEmpty() ? QString() : relations.first().first->text(QAccessible::Name);
    };
    EXPECT_EQ(labelOf(panel.FadeTimeComboBox), "Fade time:");
    EXPECT_EQ(labelOf(panel.StrengthSlider), "Adaptation strength:");
    EXPECT_EQ(name(panel.StrengthSlider), "Adaptation strength:");
    EXPECT_EQ(panel.FadeTimeComboBox->count(), 4);
    EXPECT_EQ(panel.FadeTimeComboBox->itemText(0), "Off");
    EXPECT_EQ(panel.FadeTimeComboBox->itemText(2), "3 s");

    // The page with these controls has to be in front: a widget on a hidden page can't take the
    // keyboard focus.
    panel.LumenToneKeeperPageControl->SetActivePageIndex(0);
    panel.FadeTimeComboBox->setFocus();
    // One item down from "Off" is 1 s. The choice takes effect at the key press, with no button to
    // confirm it.
    QTest::keyClick(panel.FadeTimeComboBox, Qt::Key_Down);
    EXPECT_EQ(panel.TransitionMs(), 1000);
    QTest::keyClick(panel.FadeTimeComboBox, Qt::Key_Tab);
    EXPECT_TRUE(panel.StrengthSlider->hasFocus());
    // One key press is one step of the slider, 5 points: from the default of 100 to 95.
    QTest::keyClick(panel.StrengthSlider, Qt::Key_Left);
    EXPECT_EQ(panel.AdaptationStrength(), 95);
    ASSERT_TRUE(panel.UserSettingsIniFile->WaitForWrites());
    const IniFile settings(SettingsPath());
    EXPECT_EQ(settings.ReadInteger("CurrentUserSettings", "TransitionMs", -1), 1000);
    EXPECT_EQ(settings.ReadInteger("CurrentUserSettings", "AdaptationStrength", -1), 95);

    // The list's texts are replaced while a choice is in force, so the checks cover the selection
    // as well: it must still be 1 s, and the strength 95 %.
    panel.UpdateInterfaceByLanguage(&panel, "日本語");
    EXPECT_EQ(panel.FadeTimeLabel->text(), "フェード時間:");
    EXPECT_EQ(panel.FadeTimeComboBox->itemText(0), "オフ");
    EXPECT_EQ(panel.FadeTimeComboBox->currentText(), "1 秒");
    EXPECT_EQ(panel.StrengthValueLabel->text(), "95 %");
    EXPECT_EQ(labelOf(panel.StrengthSlider), "適応の強さ:");
}

}  // namespace
