// Gentle changes: a new matrix fades in over the chosen time instead of
// jumping, and the automatic mode's adaptation is taken at the chosen
// strength. Every matrix a mode writes is aimed at here; the steps go out
// one by one from the automatic loop's waits and from FadeTimer, at the
// link's pace, so readings and the interface go on during a fade.
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <array>

#include "GainScale.h"
#include "GentleChangeLimits.h"
#include "IniFile.h"
#include "LinkClock.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"
#include "UserSettings.h"
#include "VendorCommands.h"

namespace {

// The fade times the window offers; another stored value is shown beside them.
constexpr std::array<int, 4> kOfferedFadeTimes = {0, 1000, 3000, 10000};
// A step put off by a transfer under way is tried again this soon.
constexpr int kFadeRetryMs = 20;

uint32_t Now() { return CurrentLinkClock().TickCount(); }

// Marks the automatic loop's own wait, inside which the timer may write.
class FadingWaitScope {
public:
    explicit FadingWaitScope(int32_t& depth) : depth_(depth), before_(depth) { depth_ = PumpedDelayDepth + 1; }
    ~FadingWaitScope() { depth_ = before_; }
    FadingWaitScope(const FadingWaitScope&) = delete;
    FadingWaitScope& operator=(const FadingWaitScope&) = delete;

private:
    int32_t& depth_;
    int32_t before_;
};

}  // namespace

void TLumenToneKeeperFrame::RestoreGentleChangeSettings() {
    fade_ = MatrixFade(uint32_t(TransferSettleDelay));
    transitionMs_ = UserSettings::ReadTransitionMs(*UserSettingsIniFile);
    adaptationStrength_ = UserSettings::ReadAdaptationStrength(*UserSettingsIniFile);
    ShowGentleChangeSettings();
}

bool TLumenToneKeeperFrame::SetTransitionMs(int ms) {
    if (!ltk::TransitionMsRange.Contains(ms)) return false;
    if (ms != transitionMs_) {
        transitionMs_ = ms;
        // A fade under way takes the new time from the step in force.
        if (fade_.Pending() && fade_.Target()) {
            fade_.Aim(*fade_.Target(), uint32_t(ms), Now());
            ScheduleFadeStep();
        }
        ShowGentleChangeSettings();
        KeepFurtherDisplaysGentle();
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
        KeepFurtherDisplaysGentle();
        emit AdaptationStrengthChanged(percent);
        // The automatic mode's gains at the new strength, with the fade.
        if ((ColorMode & 0xF) == 0 && matrixSent_) SetRGBGainButtonClick();
    }
    StoreChoice(StoredChoice::Other, [&] { UserSettings::WriteAdaptationStrength(*UserSettingsIniFile, percent); });
    return true;
}

// The one way a mode's matrix reaches the display.
void TLumenToneKeeperFrame::AimAtMatrix(const GainMatrix& target) {
    fade_.Aim(target, uint32_t(transitionMs_), Now());
    // Without a fade (or the first matrix, or after a return) it goes now.
    WriteDueFadeStep();
    ScheduleFadeStep();
}

void TLumenToneKeeperFrame::WriteDueFadeStep() {
    const std::optional<GainMatrix> step = fade_.TakeDueStep(Now());
    if (!step) return;
    // Its caller schedules the next step once this write is through.
    FadeTimer->SetEnabled(false);
    // The write's status only feeds what the program tells about the
    // display; the modes themselves report nothing, as WriteColorMatrix.
    const int32_t status = SendColorMatrix(*step, ltk::GainOfOne);
    if (MonitorTable.selected < 0) return;
    NoteDisplayAnswer(status == 0);
    if (status != 0) {
        // What the display shows now is not known: the next matrix goes at once.
        fade_.Forget();
        return;
    }
    lastMatrixSent_ = *step;
    lastMatrixSentAt_ = std::chrono::steady_clock::now();
    emit MatrixSent(*step);
}

void TLumenToneKeeperFrame::ScheduleFadeStep() {
    if (!fade_.Pending()) {
        FadeTimer->SetEnabled(false);
        return;
    }
    FadeTimer->SetInterval(int(std::max<uint32_t>(fade_.NextStepIn(Now()), 1)));
    FadeTimer->SetEnabled(true);
}

void TLumenToneKeeperFrame::FadeTimerTimer(QObject* Sender) {
    Q_UNUSED(Sender);
    // Only from the main loop or the automatic loop's own wait: inside any
    // other wait a transfer is under way, and a write now would come before
    // the link's pause after it has passed.
    const bool free = PumpedDelayDepth == 0 || PumpedDelayDepth == fadingWaitDepth_;
    if (!free) {
        // The automatic loop writes the step itself once in its wait; any
        // other transfer is over soon.
        if (AutoLoopDepth != 0)
            FadeTimer->SetEnabled(false);
        else
            FadeTimer->SetInterval(kFadeRetryMs);
        return;
    }
    WriteDueFadeStep();
    ScheduleFadeStep();
}

void TLumenToneKeeperFrame::FadingDelay(uint32_t ms) {
    const uint32_t start = Now();
    for (uint32_t elapsed = 0; elapsed < ms && !LinkTrafficStopped(); elapsed = Now() - start) {
        uint32_t wait = ms - elapsed;
        if (fade_.Pending()) {
            const uint32_t next = fade_.NextStepIn(Now());
            if (next == 0) {
                WriteDueFadeStep();
                ScheduleFadeStep();
                continue;
            }
            wait = std::min(wait, next);
        }
        const FadingWaitScope scope(fadingWaitDepth_);
        PumpedDelay(wait);
    }
    // The loop may end after this wait: the timer takes the steps left.
    ScheduleFadeStep();
}

// Below the mode choice: the fade time and the strength, each named by its
// label (for screen readers too) and reached with Tab.
void TLumenToneKeeperFrame::CreateGentleChangeControls() {
    FadeTimer = new TTimer(this);
    FadeTimer->setObjectName(QStringLiteral("FadeTimer"));
    FadeTimer->SetEnabled(false);
    FadeTimer->OnTimer = Handler(&TLumenToneKeeperFrame::FadeTimerTimer);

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
