// Gentle changes: a new matrix fades in over the chosen time instead of
// jumping, and the automatic mode's adaptation is taken at the chosen
// strength. The panel holds the settings and their controls; every display's
// keeper fades its own matrices (KeptDisplay), from its own waits.
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <array>

#include "GentleChangeLimits.h"
#include "IniFile.h"
#include "LumenToneKeeperFrameUnit.h"
#include "UserSettings.h"

namespace {

// The fade times the window offers; another stored value is shown beside them.
constexpr std::array<int, 4> kOfferedFadeTimes = {0, 1000, 3000, 10000};

}  // namespace

void TLumenToneKeeperFrame::RestoreGentleChangeSettings() {
    transitionMs_ = UserSettings::ReadTransitionMs(*UserSettingsIniFile);
    adaptationStrength_ = UserSettings::ReadAdaptationStrength(*UserSettingsIniFile);
    dailyWriteBudget_ = UserSettings::ReadDailyWriteBudget(*UserSettingsIniFile);
    ShowGentleChangeSettings();
}

bool TLumenToneKeeperFrame::SetTransitionMs(int ms) {
    if (!ltk::TransitionMsRange.Contains(ms)) return false;
    if (ms != transitionMs_) {
        transitionMs_ = ms;
        ShowGentleChangeSettings();
        keepers_->SetGentleChanges(adaptationStrength_, transitionMs_);
        emit TransitionMsChanged(ms);
    }
    StoreChoice(StoredChoice::Other, [&] { UserSettings::WriteTransitionMs(*UserSettingsIniFile, ms); });
    return true;
}

bool TLumenToneKeeperFrame::SetAdaptationStrength(int percent) {
    if (!ltk::AdaptationStrengthRange.Contains(percent)) return false;
    if (percent != adaptationStrength_) {
        adaptationStrength_ = percent;
        ShowGentleChangeSettings();
        // The automatic mode's gains at the new strength, with the fade.
        keepers_->SetGentleChanges(adaptationStrength_, transitionMs_);
        emit AdaptationStrengthChanged(percent);
    }
    StoreChoice(StoredChoice::Other, [&] { UserSettings::WriteAdaptationStrength(*UserSettingsIniFile, percent); });
    return true;
}

// Below the mode choice: the fade time and the strength, each named by its
// label (for screen readers too) and reached with Tab.
void TLumenToneKeeperFrame::CreateGentleChangeControls() {
    FadeTimeLabel = new QLabel(ColorModePanel);
    FadeTimeLabel->setObjectName(QStringLiteral("FadeTimeLabel"));
    FadeTimeLabel->setGeometry(24, 214, 240, 22);
    FadeTimeComboBox = new TComboBox(ColorModePanel, TComboBoxStyle::csDropDownList);
    FadeTimeComboBox->setObjectName(QStringLiteral("FadeTimeComboBox"));
    FadeTimeComboBox->setGeometry(24, 238, 140, 26);
    FadeTimeComboBox->setFocusPolicy(Qt::StrongFocus);
    FadeTimeLabel->setBuddy(FadeTimeComboBox);

    StrengthLabel = new QLabel(ColorModePanel);
    StrengthLabel->setObjectName(QStringLiteral("StrengthLabel"));
    StrengthLabel->setGeometry(24, 278, 240, 22);
    StrengthSlider = new QSlider(Qt::Horizontal, ColorModePanel);
    StrengthSlider->setObjectName(QStringLiteral("StrengthSlider"));
    StrengthSlider->setGeometry(24, 302, 180, 26);
    StrengthSlider->setRange(ltk::AdaptationStrengthRange.low, ltk::AdaptationStrengthRange.high);
    StrengthSlider->setSingleStep(5);
    StrengthSlider->setPageStep(10);
    StrengthSlider->setFocusPolicy(Qt::StrongFocus);
    StrengthLabel->setBuddy(StrengthSlider);
    StrengthValueLabel = new QLabel(ColorModePanel);
    StrengthValueLabel->setObjectName(QStringLiteral("StrengthValueLabel"));
    StrengthValueLabel->setGeometry(212, 302, 60, 26);

    // In reading order: the displays kept (when shown), the fade time, the strength.
    QWidget::setTabOrder(KeptDisplaysComboBox, FadeTimeComboBox);
    QWidget::setTabOrder(FadeTimeComboBox, StrengthSlider);
    LocalizeGentleChangeControls();

    connect(FadeTimeComboBox, qOverload<int>(&QComboBox::activated), this, [this] { FadeTimeComboBoxChange(); });
    // A drag stores the value it ends on; a key or a click on the groove
    // stores each value it gives.
    connect(StrengthSlider, &QSlider::valueChanged, this, [this](int value) {
        StrengthValueLabel->setText(panelTexts_.strengthValue.arg(value));
        if (!StrengthSlider->isSliderDown()) StrengthSliderChange();
    });
    connect(StrengthSlider, &QSlider::sliderReleased, this, [this] { StrengthSliderChange(); });
}

void TLumenToneKeeperFrame::LocalizeGentleChangeControls() {
    FadeTimeLabel->setText(panelTexts_.fadeLabel);
    StrengthLabel->setText(panelTexts_.strengthLabel);
    ShowGentleChangeSettings();
}

// The controls show the settings in force; setting them raises nothing.
void TLumenToneKeeperFrame::ShowGentleChangeSettings() {
    const QSignalBlocker blockList(FadeTimeComboBox);
    FadeTimeComboBox->clear();
    std::vector<int> times(kOfferedFadeTimes.begin(), kOfferedFadeTimes.end());
    if (std::find(times.begin(), times.end(), transitionMs_) == times.end()) {
        times.push_back(transitionMs_);
        std::sort(times.begin(), times.end());
    }
    for (int ms : times) {
        const QString text =
            ms == 0 ? panelTexts_.fadeOff : panelTexts_.fadeSeconds.arg(QLocale().toString(ms / 1000.0, 'g', 4));
        FadeTimeComboBox->addItem(text, ms);
    }
    FadeTimeComboBox->setCurrentIndex(FadeTimeComboBox->findData(transitionMs_));

    const QSignalBlocker blockSlider(StrengthSlider);
    StrengthSlider->setValue(adaptationStrength_);
    StrengthValueLabel->setText(panelTexts_.strengthValue.arg(adaptationStrength_));
}

// A write that fails is told by StoreChoice; the value stays in force.
void TLumenToneKeeperFrame::FadeTimeComboBoxChange() { SetTransitionMs(FadeTimeComboBox->currentData().toInt()); }

void TLumenToneKeeperFrame::StrengthSliderChange() { SetAdaptationStrength(StrengthSlider->value()); }
