// The three colour modes as the control panel chooses them: the mode start,
// the gain computation from the diagnostics edits, the manual presets and
// the disabled mode, and the drawing of the tabs. The displays take each
// mode from their keepers (DisplayKeepers).
#include <QTimer>
#include <utility>

#include "BrandColour.h"
#include "Dialogs.h"
#include "GainScale.h"
#include "IniFile.h"
#include "LumenToneKeeperFrameUnit.h"
#include "StyleManager.h"
#include "SysUtils.h"
#include "UserSettings.h"

namespace {

// Gain computation.
constexpr int kDefaultAmbientLevel = 500;
constexpr int kDefaultWhiteLevel = 300;

const GainMatrix kNeutral{GainRow{ltk::GainOfOne, 0, 0}, GainRow{0, ltk::GainOfOne, 0}, GainRow{0, 0, ltk::GainOfOne}};

}  // namespace

void TLumenToneKeeperFrame::AutoChangeColorStartTimerTimer(QObject* Sender) {
    AutoChangeColorStartTimer->SetEnabled(false);
    switch (ColorMode.Kind()) {
    case ColorModeKind::Automatic:
        AutoColorMode(Sender);
        break;
    case ColorModeKind::Manual:
        ManulColorMode(Sender);
        break;
    case ColorModeKind::Disabled:
        DisableColorMode();
        break;
    }
}

void TLumenToneKeeperFrame::AutoColorMode(QObject* Sender) {
    Q_UNUSED(Sender);
    // The style the automatic turns kept applying costs nothing once applied.
    TStyleManager::TrySetStyle(VelkStyleName, true);
    KeptDisplayMode mode = ModeForDisplays();
    mode.kind = ColorModeKind::Automatic;
    keepers_->Apply(mode);
}

KeptDisplayMode TLumenToneKeeperFrame::ModeForDisplays() const {
    KeptDisplayMode mode;
    mode.kind = ColorMode.Kind();
    mode.matrix = *Gains;
    mode.whiteLevel = WhiteLevel();
    mode.strengthPercent = adaptationStrength_;
    mode.fadeMs = transitionMs_;
    mode.dailyWriteBudget = dailyWriteBudget_;
    return mode;
}

int TLumenToneKeeperFrame::WhiteLevel() const { return StrToIntDef(GivenWLabeledEdit->Text(), kDefaultWhiteLevel); }

void TLumenToneKeeperFrame::GetRGBGainButtonClick(QObject* Sender) {
    Q_UNUSED(Sender);
    ResultSettingMemo->ClearLines();
    const int ambientLevel = StrToIntDef(GivenLuminanceLabeledEdit->Text(), kDefaultAmbientLevel);
    const int whiteLevel = WhiteLevel();
    const double blue = StrToFloat(GivenBLabeledEdit->Text());
    const double green = StrToFloat(GivenGLabeledEdit->Text());
    const double red = StrToFloat(GivenRLabeledEdit->Text());
    *Gains = ComputeGainMatrix(red, green, blue, whiteLevel, ambientLevel);
    for (const GainRow& gains : *Gains) {
        ResultSettingMemo->AddLine(
            QString::asprintf("RGain = %f, GGain = %f, BGain = %f", gains[0], gains[1], gains[2]));
    }
}

int TLumenToneKeeperFrame::SetRGBGainButtonClick() {
    // The automatic mode's displays follow their own sensors: only the first
    // gets these gains (at the strength). Presets and the neutral matrix are
    // the mode's matrix for every display.
    if (ColorMode.Kind() == ColorModeKind::Automatic)
        keepers_->SendGainsToFirst(*Gains);
    else
        keepers_->Apply(ModeForDisplays());
    return 0;
}

void TLumenToneKeeperFrame::ColorChangeRadioGroupClick(QObject* Sender) {
    Q_UNUSED(Sender);
    const int index = ColorChangeRadioGroup->ItemIndex();
    if (index < 0) return;
    ColorModeMemoPageControl->SetActivePageIndex(index);
    ColorMode = ColorMode.WithModeBits(index);
    NoteColorMode();
    AutoChangeColorStartTimer->SetEnabled(true);
    StoreColorMode();
}

void TLumenToneKeeperFrame::ChooseMode(ColorModeKind kind) {
    const int index = kind == ColorModeKind::Automatic ? 0 : (kind == ColorModeKind::Manual ? 1 : 2);
    const TNotifyEvent click = ColorChangeRadioGroup->OnClick;
    ColorChangeRadioGroup->OnClick = nullptr;
    ColorChangeRadioGroup->SetItemIndex(index);
    ColorChangeRadioGroup->OnClick = click;
    ColorChangeRadioGroupClick(nullptr);
}

void TLumenToneKeeperFrame::ChoosePreset(int number) {
    if (number < 1 || number > PresetCount) return;
    const int group = PresetLuxGroup(number);
    // Coming from another mode it is a mode choice too, as a click on the
    // group is: stored, and started again on the mode timer's tick.
    const bool otherMode = ColorChangeRadioGroup->ItemIndex() != 1;
    const TNotifyEvent click = ColorChangeRadioGroup->OnClick;
    ColorChangeRadioGroup->OnClick = nullptr;
    ColorChangeRadioGroup->SetItemIndex(1);
    ColorChangeRadioGroup->OnClick = click;
    if (otherMode) ColorChangeRadioGroupClick(nullptr);
    ColorModeMemoPageControl->SetActivePageIndex(1);
    TComboBox* list = PresetComboBox(group);
    const TNotifyEvent change = list->OnChange;
    list->OnChange = nullptr;
    list->SetItemIndex(PresetIlluminant(number));
    list->OnChange = change;
    ManualChangeColorCheckBoxClick(PresetCheckBox(group));
}

void TLumenToneKeeperFrame::StoreColorMode() {
    // The mode stays in force, so that the mode, the menu, the panel and the
    // display agree; only the next start does not see it. One command may
    // store twice (a preset choice stores the mode and the row's preset);
    // its box does not stack.
    StoreChoice(StoredChoice::ColorMode,
                [this] { UserSettings::WriteColorMode(*UserSettingsIniFile, ColorMode.Stored()); });
}

void TLumenToneKeeperFrame::ManualChangeColorCheckBoxClick(QObject* Sender) {
    int group = -1;
    for (int g = 0; g < 3; ++g)
        if (Sender == PresetCheckBox(g)) group = g;
    if (group < 0) return;
    // A row whose list shows no preset (an index from a stored code beyond
    // the items; the lists take no typed text) applies nothing: the previous
    // choice stays, ticks included, and no ColorMode outside the preset codes
    // is stored.
    const int illuminant = PresetComboBox(group)->ItemIndex();
    if (illuminant < 0 || illuminant > 2) {
        ShowPresetRowOfColorMode();
        return;
    }

    for (int g = 2; g >= 0; --g) PresetCheckBox(g)->OnClick = nullptr;
    for (int g = 2; g >= 0; --g) PresetCheckBox(g)->SetChecked(false);
    PresetCheckBox(group)->SetChecked(true);
    for (int g = 0; g < 3; ++g)
        PresetCheckBox(g)->OnClick = Handler(&TLumenToneKeeperFrame::ManualChangeColorCheckBoxClick);

    ManulColorMode(Sender);
    StoreColorMode();
}

void TLumenToneKeeperFrame::Lux1ComboBoxChange(QObject* Sender) {
    Q_UNUSED(Sender);
    ManualChangeColorCheckBoxClick(Lux1CheckBox);
}

void TLumenToneKeeperFrame::Lux64ComboBoxChange(QObject* Sender) {
    Q_UNUSED(Sender);
    ManualChangeColorCheckBoxClick(Lux64CheckBox);
}

void TLumenToneKeeperFrame::Lux350ComboBoxChange(QObject* Sender) {
    Q_UNUSED(Sender);
    ManualChangeColorCheckBoxClick(Lux350CheckBox);
}

void TLumenToneKeeperFrame::ManulColorMode(QObject* Sender) {
    for (int group = 0; group < 3; ++group) {
        if (!PresetCheckBox(group)->Checked()) continue;
        const int illuminant = PresetComboBox(group)->ItemIndex();
        if (illuminant < 0 || illuminant > 2) return;  // no preset selected in the row: nothing new is applied
        const int number = PresetNumberOf(group, illuminant);
        AmbientReading = PresetReading(number);
        ColorMode = ColorModeValue::ManualPreset(number);
        NoteColorMode();
        break;
    }
    ShowReading(AmbientReading);
    GetRGBGainButtonClick(Sender);
    SetRGBGainButtonClick();
}

void TLumenToneKeeperFrame::DisableColorMode() {
    // The mode is set before its matrix goes out: a choice that comes while
    // the matrix is on its way is the later one, and wins.
    ColorMode = ColorMode.WithModeBits(2);
    NoteColorMode();
    *Gains = kNeutral;
    SetRGBGainButtonClick();
}

void TLumenToneKeeperFrame::BrightnessTrackBarChange(QObject* Sender) {
    Q_UNUSED(Sender);
    keepers_->SetBrightnessOf(0, BrightnessTrackBar->Position());
}

bool TLumenToneKeeperFrame::SetBrightness(int value, BrightnessDone done) {
    return keepers_->SetBrightness(value, std::move(done));
}

bool TLumenToneKeeperFrame::SetBrightnessOf(size_t display, int value, BrightnessDone done) {
    if (display == 0) {
        // The hidden bar shows the first display's value; its own change
        // handler would send it too, but only on a change of position.
        const TNotifyEvent change = BrightnessTrackBar->OnChange;
        BrightnessTrackBar->OnChange = nullptr;
        BrightnessTrackBar->SetPosition(value);
        BrightnessTrackBar->OnChange = change;
    }
    return keepers_->SetBrightnessOf(display, value, std::move(done));
}

void TLumenToneKeeperFrame::LumenToneKeeperPageControlDrawTab(TPageControl* Control, TCanvas& Canvas, int TabIndex,
                                                              const QRect& Rect, bool Active) {
    Q_UNUSED(Control);
    static const QColor purple = QColor(ltk::BrandPurple.red, ltk::BrandPurple.green, ltk::BrandPurple.blue);
    Canvas.Font.setPointSize(10);
    Canvas.Font.setBold(true);
    Canvas.Font.setItalic(false);
    Canvas.Font.setUnderline(false);
    Canvas.Font.setStrikeOut(false);
    const QString caption = LumenToneKeeperPageControl->Pages(TabIndex)->Caption();
    const int width = Canvas.TextWidth(caption);
    const int height = Canvas.TextHeight(caption);
    Canvas.BrushColor = Active ? purple : QColor(Qt::white);
    Canvas.FontColor = Active ? QColor(Qt::white) : purple;
    Canvas.FillRect(Rect);
    // Whole-number halves truncated toward zero: a caption wider than the tab
    // starts left of it.
    Canvas.TextOut(Rect.left() + (Rect.width() - width) / 2, Rect.top() + (Rect.height() - height) / 2, caption);
}
