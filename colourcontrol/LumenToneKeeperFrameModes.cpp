// The three colour modes of the control panel: the automatic loop with its
// debounce, the gain computation, the manual presets and the disabled mode,
// and the drawing of the tabs.
#include <QTimer>
#include <cstdlib>
#include <utility>

#include "BrandColour.h"
#include "Dialogs.h"
#include "GainScale.h"
#include "IniFile.h"
#include "KeptDisplayRules.h"
#include "LinkClock.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"
#include "StyleManager.h"
#include "SysUtils.h"
#include "UserSettings.h"
#include "VendorCommands.h"

namespace {

// Automatic loop.
constexpr uint32_t kTurnWait = 500;

// Gain computation.
constexpr int kDefaultAmbientLevel = 500;

// Manual presets: red, green, blue per illuminant (A, D50, D65) and the white
// count per lux group (1, 64, 350 lux); preset code = 5 x group + illuminant.
constexpr int32_t kIlluminantCounts[3][3] = {{1429, 1001, 569}, {1103, 1013, 884}, {1000, 1000, 1000}};
constexpr int32_t kLuxGroupWhite[3] = {10, 640, 3500};
constexpr int kPresetCodeBase[3] = {0, 5, 10};

constexpr int ModeOf(int32_t colorMode) { return colorMode & 0xF; }

// Restores the automatic loop's guard however the loop is left.
class AutoLoopScope {
public:
    explicit AutoLoopScope(SensorReading& reference) : reference_(reference) { AutoLoopDepth = 1; }
    ~AutoLoopScope() {
        AutoLoopDepth = 0;
        reference_ = {0, 0, 0, 0};
    }
    AutoLoopScope(const AutoLoopScope&) = delete;
    AutoLoopScope& operator=(const AutoLoopScope&) = delete;

private:
    SensorReading& reference_;
};

}  // namespace

void TLumenToneKeeperFrame::AutoChangeColorStartTimerTimer(QObject* Sender) {
    if (PumpedDelayDepth != 0) return;
    AutoChangeColorStartTimer->SetEnabled(false);
    PresenceTimer->SetEnabled(true);
    switch (ModeOf(ColorMode)) {
    case 0:
        KeepFurtherDisplaysIn(ColorModeKind::Automatic);
        AutoColorMode(Sender);
        break;
    case 1:
        ManulColorMode(Sender);
        KeepFurtherDisplaysIn(ColorModeKind::Manual);
        break;
    default:
        DisableColorMode();
        KeepFurtherDisplaysIn(ColorModeKind::Disabled);
        break;
    }
}

void TLumenToneKeeperFrame::AutoColorMode(QObject* Sender) {
    if (AutoLoopDepth != 0) return;
    const AutoLoopScope scope(ReferenceReading);
    while (ModeOf(ColorMode) == 0) {
        const bool noDisplay = MonitorTable.selected < 0;  // a look found none to select
        if (noDisplay || !presence_.Present() || presence_.CheckDue(CurrentLinkClock().TickCount())) {
            // A missing display: the turn keeps its pause and writes nothing
            // until the display answers a look (taken at the probe pace).
            LookAtDisplay();
        } else {
            // A failed reading leaves old counts beside new ones; it neither
            // counts as a steady turn nor detects a change, so no matrix is
            // ever computed from it.
            const bool readingComplete = GetAndUpdateAmbientSensorValue() == 0;
            if (presence_.TakeResend()) ResendCurrentMode();
            if (readingComplete) FollowTheLight(Sender);
        }
        TStyleManager::TrySetStyle(VelkStyleName, true);
        FadingDelay(kTurnWait);
    }
    freshMatrixDue_ = false;
}

void TLumenToneKeeperFrame::FollowTheLight(QObject* Sender) {
    // A display that came back (or was found afresh) may show its own
    // picture: it gets the gains of this reading at once, not the matrix of
    // the light before, and the debounce starts over from this reading.
    const bool afresh =
        ModeOf(ColorMode) == 0 && StartAfreshFrom(AmbientReading, ReferenceReading, DebounceCounter, freshMatrixDue_);
    if (!afresh && CheckIfAmbientLightIsOverThreshold() != 1) return;
    GetRGBGainButtonClick(Sender);
    SetRGBGainButtonClick();
}

int32_t TLumenToneKeeperFrame::GetAndUpdateAmbientSensorValue() {
    const uint32_t presetsBefore = presetReadings_;
    int channelsRead = 0;
    std::optional<SensorReading> taken;
    bool firstRead = true;
    const int32_t status = ReadWithLowLightAveraging(
        AmbientReading,
        [&](SensorReading& reading) {
            if (!firstRead) return ReadAmbientSensor(reading);
            firstRead = false;
            const int32_t read = ReadAmbientSensor(reading, channelsRead);
            // The sensor's own values, before a preset picked during the read
            // mixed into them or the low-light mean replaced them.
            if (read >= 0 && presetReadings_ == presetsBefore) taken = reading;
            return read;
        },
        [this](uint32_t ms) { FadingDelay(ms); }, [this] { return ModeOf(ColorMode) == 0; });
    GivenRLabeledEdit->SetText(QString::number(AmbientReading.red));
    GivenGLabeledEdit->SetText(QString::number(AmbientReading.green));
    GivenBLabeledEdit->SetText(QString::number(AmbientReading.blue));
    GivenLuminanceLabeledEdit->SetText(QString::number(AmbientReading.white));
    NoteReading(status >= 0, channelsRead);
    if (taken) NoteCompleteReading(*taken);
    return status < 0 ? -1 : 0;
}

int TLumenToneKeeperFrame::CheckIfAmbientLightIsOverThreshold() {
    return LightChangeDue(AmbientReading, ReferenceReading, DebounceCounter) ? 1 : 0;
}

int TLumenToneKeeperFrame::WhiteLevel() const {
    constexpr int kDefaultWhiteLevel = 300;
    return StrToIntDef(GivenWLabeledEdit->Text(), kDefaultWhiteLevel);
}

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
    matrixSent_ = true;
    // Only the automatic mode's adaptation has a strength; presets and the
    // neutral matrix go as they are.
    AimAtMatrix(ModeOf(ColorMode) == 0 ? BlendTowardNeutral(*Gains, adaptationStrength_) : *Gains);
    return 0;
}

void TLumenToneKeeperFrame::ColorChangeRadioGroupClick(QObject* Sender) {
    Q_UNUSED(Sender);
    const int index = ColorChangeRadioGroup->ItemIndex();
    if (index < 0) return;
    ColorModeMemoPageControl->SetActivePageIndex(index);
    ColorMode = (ColorMode & 0xFFF0) + index;
    NoteColorMode();
    AutoChangeColorStartTimer->SetEnabled(true);
    StoreColorMode();
}

void TLumenToneKeeperFrame::StoreColorMode() {
    // The mode stays in force, so that the mode, the menu, the panel and the
    // display agree; only the next start does not see it. One command may
    // store twice (a tray mode item runs the group's click twice, a preset
    // item the group's click and the row's); its box does not stack.
    StoreChoice(StoredChoice::ColorMode, [this] { UserSettings::WriteColorMode(*UserSettingsIniFile, ColorMode); });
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
    KeepFurtherDisplaysIn(ColorModeKind::Manual);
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
        ++presetReadings_;
        AmbientReading.white = kLuxGroupWhite[group];
        AmbientReading.red = kIlluminantCounts[illuminant][0];
        AmbientReading.green = kIlluminantCounts[illuminant][1];
        AmbientReading.blue = kIlluminantCounts[illuminant][2];
        ColorMode = (illuminant + kPresetCodeBase[group]) * 16 + 1;
        NoteColorMode();
        break;
    }
    GivenRLabeledEdit->SetText(QString::number(AmbientReading.red));
    GivenGLabeledEdit->SetText(QString::number(AmbientReading.green));
    GivenBLabeledEdit->SetText(QString::number(AmbientReading.blue));
    GivenLuminanceLabeledEdit->SetText(QString::number(AmbientReading.white));
    GetRGBGainButtonClick(Sender);
    SetRGBGainButtonClick();
}

void TLumenToneKeeperFrame::DisableColorMode() {
    *Gains = GainMatrix{GainRow{ltk::GainOfOne, 0, 0}, GainRow{0, ltk::GainOfOne, 0}, GainRow{0, 0, ltk::GainOfOne}};
    SetRGBGainButtonClick();
    ColorMode = (ColorMode & 0xFFF0) + 2;
    NoteColorMode();
}

void TLumenToneKeeperFrame::BrightnessTrackBarChange(QObject* Sender) {
    Q_UNUSED(Sender);
    SendBrightness();
}

int32_t TLumenToneKeeperFrame::SendBrightness() {
    // Without a selected display the transfer is skipped rather than sent to
    // a handle outside the table.
    const int32_t selected = MonitorTable.selected;
    const bool haveDisplay = selected >= 0 && selected < MonitorTableSlots;
    if (haveDisplay) brightnessSet_ = true;
    const int32_t status = SendVcpFeature(haveDisplay ? 0 : 1, haveDisplay ? MonitorTable.handles[selected] : -1,
                                          BrightnessVcpCode, uint16_t(BrightnessTrackBar->Position()));
    if (haveDisplay) NoteDisplayAnswer(status == 0);
    return status;
}

int32_t TLumenToneKeeperFrame::SetBrightness(int value) {
    furtherDisplays_->SetBrightness(value);
    // The bar's own change handler would send it too, but only on a change
    // of position: a script setting the value it already has still sends.
    return SetBrightnessOf(0, value);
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
