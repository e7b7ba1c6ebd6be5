// The gain computation, the manual presets, the disabled mode and the
// brightness control.
#include <QLineEdit>

#include "FrameTestFixture.h"

namespace {

using Matrix = FakeDisplayBus::Matrix;

// Rounds the expected gains as they go out to the display, so a test can state its inputs and
// compare the result with what the bus recorded: 58.938891 is expected as 59.
Matrix Sent(const GainMatrix& gains) { return WireMatrix(gains); }

// A gain of one is 1024 on the wire, so this matrix passes each channel through and mixes nothing
// in.
const Matrix kNeutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};

class GainTest : public FrameTest {};

// Nothing is typed first, so the expected lines also pin the values the edits start with. The
// second click must give the same three lines, not six: each result replaces the one before.
TEST_F(GainTest, GetComputesThreeLinesFromTheEdits) {
    TLumenToneKeeperFrame& panel = Start();
    const QStringList expected = {"RGain = 1029.241467, GGain = 58.938891, BGain = 54.767136",
                                  "RGain = 59.283603, GGain = 977.482739, BGain = 53.704224",
                                  "RGain = 37.311467, GGain = 34.950388, BGain = 896.549826"};
    panel.GetRGBGainButton->click();
    EXPECT_EQ(panel.ResultSettingMemo->Lines(), expected);
    panel.GetRGBGainButton->click();
    EXPECT_EQ(panel.ResultSettingMemo->Lines(), expected);
    // A matrix handed to the keeper would be written on its thread, perhaps after a bare count had
    // passed. Settle queues a brightness behind it, so once that is told the count is final.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bus.MatrixCount(), 0u);  // Get only computes
}

// An empty or unreadable white level falls back to 300 and an empty luminance to 500. Green and
// blue are left alone, which is why 1249 and 677 stand in the expected call.
TEST_F(GainTest, UnreadableWhiteAndLuminanceFallBackToTheirDefaults) {
    struct Case {
        QString red, white, luminance;
        double redValue;
        int whiteLevel, ambientLevel;
    };
    const Case cases[] = {
        {"1436", "", "254", 1436, 300, 254},
        {"1436", "abc", "254", 1436, 300, 254},
        {"1436", "200", "", 1436, 200, 500},
        {"1436.5", "200", "254", 1436.5, 200, 254},
    };
    TLumenToneKeeperFrame& panel = Start();
    for (const Case& c : cases) {
        // One panel serves all the cases, so each case sets all three edits and no text is left
        // over from the one before.
        panel.GivenRLabeledEdit->SetText(c.red);
        panel.GivenWLabeledEdit->SetText(c.white);
        panel.GivenLuminanceLabeledEdit->SetText(c.luminance);
        panel.GetRGBGainButtonClick(nullptr);
        const GainMatrix expected = ComputeGainMatrix(c.redValue, 1249, 677, c.whiteLevel, c.ambientLevel);
        // The unrounded gains are compared, because rounding to whole wire values could hide the
        // small difference between a red of 1436 and 1436.5.
        for (size_t r = 0; r < 3; ++r)
            for (size_t e = 0; e < 3; ++e)
                EXPECT_DOUBLE_EQ((*panel.Gains)[r][e], expected[r][e]) << c.red.toStdString();
    }
}

TEST_F(GainTest, LettersInRStopTheComputationWithAConversionError) {
    TLumenToneKeeperFrame& panel = Start();
    // A first computation has to succeed, so that there are gains and memo lines for the failing
    // one to spare or to clear.
    panel.GetRGBGainButtonClick(nullptr);
    const GainMatrix before = *panel.Gains;
    panel.GivenRLabeledEdit->SetText("abc");
    panel.GetRGBGainButton->click();  // the user's click: the error box shows the message
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].first, DialogKind::Error);
    EXPECT_EQ(dialogs[0].second, "'abc' is not a valid floating point value");
    // The memo is already emptied when the conversion fails, while the gains are replaced only by
    // a complete computation and so keep their earlier values.
    EXPECT_EQ(panel.ResultSettingMemo->LineCount(), 0);
    EXPECT_EQ(*panel.Gains, before);
}

TEST_F(GainTest, DisableSendsTheNeutralMatrix) {
    TLumenToneKeeperFrame& panel = Start();
    // The low four bits hold the mode and bits 4-7 the preset slot. Disabling turns mode 1 into 2
    // and leaves slot 5 alone, so 0x51 becomes 0x52.
    panel.ColorMode = ColorModeValue::FromStored(0x51);
    panel.DisableColorMode();
    EXPECT_EQ(panel.ColorMode.Stored(), 0x52);
    ASSERT_TRUE(WaitForMatrices(1));
    EXPECT_EQ(LastMatrix(), kNeutral);
    // The display holds it: the write again sends nothing.
    EXPECT_EQ(panel.SetRGBGainButtonClick(), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bus.MatrixCount(), 1u);
    EXPECT_EQ(panel.ResultSettingMemo->LineCount(), 1);  // not touched: the empty line of the language
}

class ManualModeTest : public FrameTest {};

// Each row covers five slots: 0-4 for 1 lux, 5-9 for 64 lux, 10-14 for 350 lux. The stored 161 is
// 10 * 16 + 1, the first slot of the last row in manual mode; the click moves to slot 5, and 5 *
// 16 + 1 is 81.
TEST_F(ManualModeTest, ClickingA64LuxBoxAppliesAndStoresItsPreset) {
    WriteSettings("[CurrentUserSettings]\nColorMode=161\n");
    TLumenToneKeeperFrame& panel = Start();
    ASSERT_TRUE(panel.Lux350CheckBox->Checked());
    panel.Lux64CheckBox->click();
    EXPECT_FALSE(panel.Lux1CheckBox->Checked());
    EXPECT_TRUE(panel.Lux64CheckBox->Checked());
    EXPECT_FALSE(panel.Lux350CheckBox->Checked());
    EXPECT_EQ(panel.AmbientReading.red, 1429);
    EXPECT_EQ(panel.AmbientReading.green, 1001);
    EXPECT_EQ(panel.AmbientReading.blue, 569);
    // The white count is ten times the lux of the row, 640 for 64 lux, and it also becomes the
    // luminance the gains are computed with.
    EXPECT_EQ(panel.AmbientReading.white, 640);
    EXPECT_EQ(panel.GivenLuminanceLabeledEdit->Text(), "640");
    EXPECT_EQ(panel.ColorMode.Stored(), 81);
    EXPECT_TRUE(ReadSettings().contains("ColorMode=81"));
    ASSERT_TRUE(WaitForMatrices(1));
    EXPECT_EQ(LastMatrix(), Sent(ComputeGainMatrix(1429, 1001, 569, 200, 640)));

    // Clicking the ticked box keeps it ticked and applies it again: the
    // display holds its matrix, so nothing more is written.
    panel.Lux64CheckBox->click();
    EXPECT_TRUE(panel.Lux64CheckBox->Checked());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bus.MatrixCount(), 1u);
}

TEST_F(ManualModeTest, Choosing350LuxD65GivesItsWorkedMatrix) {
    TLumenToneKeeperFrame& panel = Start();
    // Entry 2 of the 350 lux row is slot 10 + 2, and 12 * 16 + 1 gives the stored 193.
    panel.Lux350ComboBox->SetItemIndex(2);
    panel.Lux350ComboBox->activated(2);  // the user's choice in the list
    EXPECT_EQ(panel.ColorMode.Stored(), 193);
    EXPECT_TRUE(panel.Lux350CheckBox->Checked());
    EXPECT_FALSE(panel.Lux1CheckBox->Checked());
    EXPECT_EQ(panel.ResultSettingMemo->Lines(),
              (QStringList{"RGain = 984.712979, GGain = 68.797046, BGain = 72.644160",
                           "RGain = 173.644531, GGain = 1061.075748, BGain = 181.030090",
                           "RGain = 16.958521, GGain = 15.995234, BGain = 965.813784"}));
    EXPECT_TRUE(WaitForMatrix(Matrix{{{985, 69, 73}, {174, 1061, 181}, {17, 16, 966}}}));
}

// A choice acts in two stages. Picking an entry changes and stores the mode and arms the timer;
// only the timer's handler gives the keepers a mode. The handler is called by hand here, so the
// state between the stages can be checked.
TEST_F(ManualModeTest, ModeChoicesStoreAtOnceAndRunOnTheNextTick) {
    WriteSettings("[CurrentUserSettings]\nColorMode=97\n");
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(panel.ColorChangeRadioGroup->ItemIndex(), 1);

    panel.ColorChangeRadioGroup->SetItemIndex(2);
    EXPECT_EQ(panel.ColorMode.Stored(), 98);
    EXPECT_TRUE(ReadSettings().contains("ColorMode=98"));
    EXPECT_EQ(panel.ColorModeMemoPageControl->ActivePageIndex(), 2);
    EXPECT_TRUE(panel.AutoChangeColorStartTimer->Enabled());
    // The choice itself hands the keepers nothing.
    EXPECT_FALSE(panel.Keepers().Mode().has_value());
    panel.AutoChangeColorStartTimerTimer(nullptr);
    EXPECT_TRUE(WaitForMatrix(kNeutral));

    panel.ColorChangeRadioGroup->SetItemIndex(1);
    EXPECT_TRUE(ReadSettings().contains("ColorMode=97"));
    panel.AutoChangeColorStartTimerTimer(nullptr);
    EXPECT_EQ(panel.ColorMode.Stored(), 97);
    // Slot 6 survived the disabled mode in bits 4-7, so going back to manual finds the second 64
    // lux preset again.
    EXPECT_TRUE(WaitForMatrix(Sent(ComputeGainMatrix(1103, 1013, 884, 200, 640))));
    // The handler switches its timer off, so one choice starts the mode once.
    EXPECT_FALSE(panel.AutoChangeColorStartTimer->Enabled());
}

TEST_F(ManualModeTest, TheRealTimerStartsTheChosenMode) {
    TLumenToneKeeperFrame& panel = Start();
    panel.ColorChangeRadioGroup->SetItemIndex(1);  // stored 2 -> 1: manual, 1 lux under A
    EXPECT_TRUE(WaitUntil([&] { return !panel.AutoChangeColorStartTimer->Enabled(); }));
    EXPECT_EQ(panel.ColorMode.Stored(), 1);
    EXPECT_TRUE(WaitForMatrix(Sent(ComputeGainMatrix(1429, 1001, 569, 200, 10))));
}

// 50 is slot 3 in mode 2, 225 slot 14 in mode 1 and 49 slot 3 in mode 1. Without a selected preset
// there are no gains to apply, and the stored slot must survive untouched.
TEST_F(ManualModeTest, ARowWithoutASelectedPresetAppliesAndStoresNothing) {
    struct Case {
        const char* what;
        QByteArray stored;
        std::function<void(TLumenToneKeeperFrame&)> act;
        int colorMode;
    };
    const Case cases[] = {
        {"stored slot 3 and a click on its box", "ColorMode=50",
         [](TLumenToneKeeperFrame& p) { p.Lux1CheckBox->click(); }, 50},
        {"stored slot 14 and a click on its box", "ColorMode=225",
         [](TLumenToneKeeperFrame& p) { p.Lux350CheckBox->click(); }, 225},
        {"the manual mode started on such a row", "ColorMode=49",
         [](TLumenToneKeeperFrame& p) { p.AutoChangeColorStartTimerTimer(nullptr); }, 49},
    };
    for (const Case& c : cases) {
        WriteSettings("[CurrentUserSettings]\n" + c.stored + "\n");
        TLumenToneKeeperFrame& panel = Start();
        const size_t sent = bus.MatrixCount();
        // Taken before the action, because a click toggles a check box by itself and the handler
        // has to put the tick back.
        const bool ticks[3] = {panel.Lux1CheckBox->Checked(), panel.Lux64CheckBox->Checked(),
                               panel.Lux350CheckBox->Checked()};
        c.act(panel);
        EXPECT_EQ(panel.ColorMode.Stored(), c.colorMode) << c.what;
        EXPECT_TRUE(ReadSettings().contains(c.stored)) << c.what;
        EXPECT_FALSE(panel.Keepers().Mode().has_value()) << c.what;
        ASSERT_TRUE(Settle()) << c.what;
        EXPECT_EQ(bus.MatrixCount(), sent) << c.what;
        EXPECT_EQ(panel.Lux1CheckBox->Checked(), ticks[0]) << c.what;
        EXPECT_EQ(panel.Lux64CheckBox->Checked(), ticks[1]) << c.what;
        EXPECT_EQ(panel.Lux350CheckBox->Checked(), ticks[2]) << c.what;
        // Start builds the new panel before it lets go of the old one. Without this reset two
        // panels would share the bus and the settings file for a moment.
        frame.reset();
    }
}

TEST_F(ManualModeTest, AStoredSlotBeyondTheRowsTicksTheLastRowWithoutAPreset) {
    // Slot 15 (bits 4-7 of 0xF1) names no preset: rows hold slots 0-14.
    WriteSettings("[CurrentUserSettings]\nColorMode=241\n");
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_FALSE(panel.Lux1CheckBox->Checked());
    EXPECT_FALSE(panel.Lux64CheckBox->Checked());
    ASSERT_TRUE(panel.Lux350CheckBox->Checked());
    EXPECT_EQ(panel.Lux350ComboBox->ItemIndex(), -1);
    // Neither the click nor the mode's start may fall back to another preset, or slot 15 would be
    // overwritten in the settings.
    panel.Lux350CheckBox->click();
    panel.AutoChangeColorStartTimerTimer(nullptr);
    EXPECT_EQ(panel.ColorMode.Stored(), 241);
    EXPECT_TRUE(ReadSettings().contains("ColorMode=241"));
    EXPECT_FALSE(panel.Keepers().Mode().has_value());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bus.MatrixCount(), 0u);
}

TEST_F(ManualModeTest, ThePresetListsArePickOnly) {
    TLumenToneKeeperFrame& panel = Start();
    for (TComboBox* list : {panel.Lux1ComboBox, panel.Lux64ComboBox, panel.Lux350ComboBox}) {
        EXPECT_EQ(list->Style(), TComboBoxStyle::csDropDownList) << list->objectName().toStdString();
        EXPECT_EQ(list->lineEdit(), nullptr) << list->objectName().toStdString();
    }
    // Typing "hello" leaves the row on its preset, and its box still ticks
    // and applies it.
    panel.Lux64ComboBox->SetItemIndex(1);
    // A Qt list without a line edit takes typed keys as a search among its entries. No entry
    // begins with these letters, so the selection stays.
    QTest::keyClicks(panel.Lux64ComboBox, "hello");
    EXPECT_EQ(panel.Lux64ComboBox->Text(), "64Lux / D50");
    panel.Lux64CheckBox->click();
    EXPECT_TRUE(panel.Lux64CheckBox->Checked());
    EXPECT_EQ(panel.ColorMode.Stored(), 97);
    EXPECT_TRUE(ReadSettings().contains("ColorMode=97"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bus.MatrixCount(), 1u);
}

TEST_F(ManualModeTest, BrightnessGoesToTheSelectedDisplayAndTellsWhetherItWasWritten) {
    TLumenToneKeeperFrame& panel = Start();
    panel.BrightnessTrackBar->SetPosition(200);
    ASSERT_TRUE(WaitUntil([&] { return bus.VcpWrites().size() == 1; }));
    // The last byte carries the value asked for: 200 is 0xC8.
    EXPECT_EQ(bus.VcpWrites()[0], (std::vector<uint8_t>{0x03, 0x10, 0x00, 0xC8}));

    std::vector<bool> told;
    EXPECT_TRUE(panel.SetBrightnessOf(0, 77, [&](bool written) { told.push_back(written); }));
    // Moving the bar from code could run its change handler and send 77 a second time; the count
    // of two writes below rules that out.
    EXPECT_EQ(panel.BrightnessTrackBar->Position(), 77) << "the bar shows the first display's value";
    ASSERT_TRUE(WaitUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(bus.VcpWrites().back(), (std::vector<uint8_t>{0x03, 0x10, 0x00, 77}));
    EXPECT_EQ(bus.VcpWrites().size(), 2u) << "the bar's own change handler sent it again";
    EXPECT_FALSE(panel.SetBrightnessOf(1, 77)) << "no second display";

    // The panel's keepers read the list of displays on their own threads, so the panel has to end
    // before the list is cleared.
    frame.reset();
    bus.displays.clear();
    TLumenToneKeeperFrame& alone = Start();
    alone.BrightnessTrackBar->SetPosition(100);  // no display: nothing is sent
    EXPECT_FALSE(alone.SetBrightness(100));
    EXPECT_EQ(bus.VcpWrites().size(), 2u);
}

}  // namespace
