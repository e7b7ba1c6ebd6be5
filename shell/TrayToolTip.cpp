#include "TrayToolTip.h"

#include <QSystemTrayIcon>

#include "LumenToneKeeperFrameUnit.h"
#include "ShellTexts.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::minutes;

QString ModeLine(const ProgramStatus& status, const StatusTexts& texts) {
    switch (status.mode) {
    case ColorModeKind::Automatic:
        return texts.automatic;
    case ColorModeKind::Manual:
        // A stored code that names no preset still reads as manual.
        return texts.manual.arg(status.preset > 0 ? PresetName(status.preset) : QStringLiteral("-"));
    case ColorModeKind::Disabled:
        break;
    }
    return texts.disabled;
}

QString MatrixAgeLine(const ProgramStatus& status, const StatusTexts& texts,
                      std::chrono::steady_clock::time_point now) {
    if (!status.matrixSentAt) return texts.noMatrix;
    const auto age = duration_cast<minutes>(now - *status.matrixSentAt).count();
    if (age < 1) return texts.matrixJustNow;
    if (age < 60) return texts.matrixMinutesAgo.arg(age);
    return texts.matrixHoursAgo.arg(age / 60);
}

}  // namespace

QString TrayToolTipText(const ProgramStatus& status, const StatusTexts& texts,
                        std::chrono::steady_clock::time_point now) {
    QStringList lines{ApplicationTitleText, ModeLine(status, texts)};
    lines << (status.displayName.isEmpty() ? texts.noDisplay : texts.display.arg(status.displayName));
    if (!status.displayName.isEmpty() && !status.displayPresent) lines << texts.notAnswering;
    if (status.mode == ColorModeKind::Automatic) {
        if (status.sensorFault) lines << texts.sensorFault;
        if (status.reading) {
            const SensorReading& r = *status.reading;
            lines << texts.reading.arg(QStringLiteral("%1 %2 %3 %4").arg(r.red).arg(r.green).arg(r.blue).arg(r.white));
        } else {
            lines << texts.noReading;
        }
        lines << MatrixAgeLine(status, texts, now);
    }
    return lines.join(u'\n');
}

std::optional<milliseconds> TrayToolTipChangesIn(const ProgramStatus& status,
                                                 std::chrono::steady_clock::time_point now) {
    if (status.mode != ColorModeKind::Automatic || !status.matrixSentAt) return std::nullopt;
    const milliseconds age = duration_cast<milliseconds>(now - *status.matrixSentAt);
    const milliseconds minute = minutes(1);
    return minute - age % minute;
}

TrayToolTip::TrayToolTip(QSystemTrayIcon* icon, TLumenToneKeeperFrame* frame)
    : QObject(icon), icon_(icon), frame_(frame) {
    ageTimer_.setSingleShot(true);
    connect(&ageTimer_, &QTimer::timeout, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::ColorModeChanged, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::ReadingTaken, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::MatrixSent, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::DisplayPresenceChanged, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::SensorFaultChanged, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::DisplayIdentityChanged, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::LanguageChanged, this, &TrayToolTip::Refresh);
    Refresh();
}

void TrayToolTip::Refresh() {
    const auto now = std::chrono::steady_clock::now();
    const ProgramStatus status = StatusOf(*frame_);
    const QString text = TrayToolTipText(status, frame_->CurrentStatusTexts(), now);
    if (icon_->toolTip() != text) icon_->setToolTip(text);
    // Again when the age reaches its next whole minute, so it never lags.
    if (const auto next = TrayToolTipChangesIn(status, now))
        ageTimer_.start(next->count() + 1);
    else
        ageTimer_.stop();
}
