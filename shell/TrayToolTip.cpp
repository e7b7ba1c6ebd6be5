/*
 * Turns a status snapshot into the lines of the tray tooltip and keeps the icon showing them.
 * TrayToolTipText and TrayToolTipChangesIn both take the time as an argument, and Refresh gives
 * them the same `now`, so the text and the next wake-up agree. Refresh runs once at construction,
 * then on the frame's signals and on a single-shot timer that it arms again itself while a matrix
 * age is shown.
 */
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
    // Disabled comes here, and so would a mode value that none of the cases names.
    return texts.disabled;
}

using SentAt = std::optional<std::chrono::steady_clock::time_point>;

QString MatrixAgeLine(const SentAt& sentAt, const StatusTexts& texts, std::chrono::steady_clock::time_point now) {
    if (!sentAt) return texts.noMatrix;
    // Cut down to whole minutes, not rounded: 59 s still reads as just now, and 119 minutes as 1
    // hour.
    const auto age = duration_cast<minutes>(now - *sentAt).count();
    if (age < 1) return texts.matrixJustNow;
    if (age < 60) return texts.matrixMinutesAgo.arg(age);
    return texts.matrixHoursAgo.arg(age / 60);
}

QString ReadingLine(const std::optional<SensorReading>& reading, const StatusTexts& texts) {
    if (!reading) return texts.noReading;
    const SensorReading& r = *reading;
    return texts.reading.arg(QStringLiteral("%1 %2 %3 %4").arg(r.red).arg(r.green).arg(r.blue).arg(r.white));
}

// With several displays kept: a block per display, named by its monitor
// name and serial number (two of the same model are told apart).
QString SeveralDisplaysText(const ProgramStatus& status, const StatusTexts& texts,
                            std::chrono::steady_clock::time_point now) {
    QStringList lines{ApplicationTitleText, ModeLine(status, texts)};
    for (const KeptDisplayStatus& display : status.displays) {
        lines << texts.display.arg(DisplayLabel(display.identity));
        if (!display.present) lines << texts.notAnswering;
        // In the other modes a display's block ends here, with its name and perhaps the
        // not-answering line.
        if (status.mode != ColorModeKind::Automatic) continue;
        if (display.present && display.sensorFault) lines << texts.sensorFault;
        lines << ReadingLine(display.reading, texts) << MatrixAgeLine(display.matrixSentAt, texts, now);
    }
    return lines.join(u'\n');
}

}  // namespace

QString TrayToolTipText(const ProgramStatus& status, const StatusTexts& texts,
                        std::chrono::steady_clock::time_point now) {
    // One display or none takes the short form below, which reads the status's own fields instead
    // of `displays`.
    if (status.displays.size() > 1) return SeveralDisplaysText(status, texts, now);
    QStringList lines{ApplicationTitleText, ModeLine(status, texts)};
    lines << (status.displayName.isEmpty() ? texts.noDisplay : texts.display.arg(status.displayName));
    if (!status.displayName.isEmpty() && !status.displayPresent) lines << texts.notAnswering;
    if (status.mode == ColorModeKind::Automatic) {
        if (status.sensorFault) lines << texts.sensorFault;
        lines << ReadingLine(status.reading, texts) << MatrixAgeLine(status.matrixSentAt, texts, now);
    }
    return lines.join(u'\n');
}

std::optional<milliseconds> TrayToolTipChangesIn(const ProgramStatus& status,
                                                 std::chrono::steady_clock::time_point now) {
    if (status.mode != ColorModeKind::Automatic) return std::nullopt;
    std::optional<milliseconds> next;
    const auto take = [&](const SentAt& at) {
        if (!at) return;
        const milliseconds minute = minutes(1);
        // The rest of the running minute: at an age of 90 s, 60000 - 30000 gives 30000 ms; at
        // exactly 120 s a full 60000.
        const milliseconds in = minute - duration_cast<milliseconds>(now - *at) % minute;
        // The soonest change decides, since one text carries the ages of all displays.
        if (!next || in < *next) next = in;
    };
    // The first display's matrix is also the first in `displays`.
    take(status.matrixSentAt);
    for (const KeptDisplayStatus& display : status.displays) take(display.matrixSentAt);
    return next;
}

// The icon is the QObject parent and so owns this object; the frame is only pointed to and must
// live as long as Refresh can run.
TrayToolTip::TrayToolTip(QSystemTrayIcon* icon, TLumenToneKeeperFrame* frame)
    : QObject(icon), icon_(icon), frame_(frame) {
    ageTimer_.setSingleShot(true);
    connect(&ageTimer_, &QTimer::timeout, this, &TrayToolTip::Refresh);
    // Every change of a kept display's status comes as KeptDisplaysChanged.
    connect(frame, &TLumenToneKeeperFrame::ColorModeChanged, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::LanguageChanged, this, &TrayToolTip::Refresh);
    connect(frame, &TLumenToneKeeperFrame::KeptDisplaysChanged, this, &TrayToolTip::Refresh);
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
