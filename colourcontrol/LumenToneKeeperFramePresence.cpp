// The display comes and goes: a monitor switched off stops answering and
// comes back with its own neutral picture; one plugged in again shows up on
// another bus; a resume may have reset it. The control panel notices, looks
// for it at a gentle pace, and sends the current mode's matrix again.
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "DDCHelper.h"
#include "DisplayChannel.h"
#include "LinkClock.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"
#include "VendorCommands.h"

namespace {

uint32_t Now() { return CurrentLinkClock().TickCount(); }

int32_t SelectedHandle() {
    const int32_t selected = MonitorTable.selected;
    return selected >= 0 && selected < MonitorTableSlots ? MonitorTable.handles[selected] : -1;
}

}  // namespace

void TLumenToneKeeperFrame::DisplaysChanged() {
    presence_.RequestCheck(Now());
    SchedulePresenceLook(false);
    furtherDisplays_->RequestCheck();
    // A Velk display plugged in is kept once the burst of events has settled.
    QTimer::singleShot(int(DisplayPresence::CheckSettle), this, &TLumenToneKeeperFrame::ScanForFurtherDisplays);
}

void TLumenToneKeeperFrame::SystemResumed() {
    presence_.RequestCheck(Now());
    SchedulePresenceLook(false);
    furtherDisplays_->RequestCheck();
}

void TLumenToneKeeperFrame::SchedulePresenceLook(bool skipped) {
    // The automatic loop looks at the display itself: the timer then only
    // has to notice a change of mode. A look put off by a wait is tried
    // again soon.
    constexpr int kRetry = 1000;
    int interval = int(presence_.NextLookIn(Now()));
    if ((ColorMode & 0xF) == 0)
        interval = int(DisplayPresence::ProbeInterval);
    else if (skipped)
        interval = std::max(interval, kRetry);
    PresenceTimer->SetInterval(std::max(interval, 1));
}

void TLumenToneKeeperFrame::PresenceTimerTimer(QObject* Sender) {
    Q_UNUSED(Sender);
    // Inside a wait a transfer of another operation is under way; the
    // automatic loop looks at the display itself.
    if (PumpedDelayDepth != 0 || AutoLoopDepth != 0 || (ColorMode & 0xF) == 0) {
        SchedulePresenceLook(true);
        return;
    }
    LookAtDisplay();
    SchedulePresenceLook(false);
}

void TLumenToneKeeperFrame::LookAtDisplay() {
    if (MessageBuffer == nullptr || !presence_.LookDue(Now())) return;  // link stopped, or not yet time
    const bool afresh = presence_.StartLook(Now());
    const bool another = afresh && SelectDisplayAgain();
    const bool answered = ProbeDisplay();
    NotePresence(answered);
    if (!answered) return;
    if (another) {
        ShowDisplayIdentity();
        emit DisplayIdentityChanged();
    }
    // A fresh look (hot-plug, resume) may have found a display that lost its
    // matrix without ever being missed.
    if (presence_.TakeResend()) ResendCurrentMode();
}

void TLumenToneKeeperFrame::NotePresence(bool answered) {
    // Once the program ends, transfers fail because it stopped them: that
    // tells nothing about the display.
    if (LinkTrafficStopped()) return;
    if (presence_.Note(answered, Now())) emit DisplayPresenceChanged(answered);
}

// What a reading told of the display (DisplayPresence::ReadingAnswered,
// else a probe of another channel) and of its sensor.
void TLumenToneKeeperFrame::NoteReading(bool complete, int channelsRead) {
    if (LinkTrafficStopped() || MonitorTable.selected < 0) return;
    const bool answered = presence_.ReadingAnswered(complete, channelsRead) || ProbeDisplay();
    NotePresence(answered);
    if (answered && presence_.NoteReading(complete)) emit SensorFaultChanged(!complete);
}

// One sensor query, the cheapest message the display answers; one transfer
// with the link's own retry, no more.
bool TLumenToneKeeperFrame::ProbeDisplay() {
    if (SelectedHandle() == -1) return false;
    return QuerySensorChannel(SelectedDisplayChannel(), presence_.ProbeChannel()) == 0;
}

// Enumerates again and selects the first Velk display, as at start. True
// when the selection is another display, or the same one under another
// handle or identity.
bool TLumenToneKeeperFrame::SelectDisplayAgain() {
    const int32_t handleBefore = SelectedHandle();
    TMonitorTable table;
    table.count = EnumerateDisplaysAgain(table.handles);
    // The identity edits keep showing the last display until another is found.
    TEDID edid(DDCHELPER_EDID_SIZE);
    table.selected = SelectSupportedMonitor(0, table.handles, table.count, &edid);
    MonitorTable = table;
    furtherDisplays_->Update(FindFurtherDisplays(table), furtherMode_, Now(),
                             table.selected >= 0 ? table.handles[table.selected] : -1);
    if (table.selected < 0) return false;
    const bool sameIdentity = std::memcmp(edid.data, MonitorEdid->data, size_t(DDCHELPER_EDID_SIZE)) == 0;
    std::memcpy(MonitorEdid->data, edid.data, size_t(DDCHELPER_EDID_SIZE));
    return SelectedHandle() != handleBefore || !sameIdentity;
}

// What the display showed before it went: automatic mode gains from the
// next complete reading (the light may have changed meanwhile), manual mode
// the preset, disabled mode the neutral matrix; and the brightness, if the
// program set one.
void TLumenToneKeeperFrame::ResendCurrentMode() {
    // The display may show anything now: no fade from what it showed before.
    fade_.Forget();
    switch (ColorMode & 0xF) {
    case 0:
        freshMatrixDue_ = true;
        break;
    case 1:
        ManulColorMode(nullptr);
        break;
    default:
        DisableColorMode();
        break;
    }
    if (brightnessSet_) SendBrightness();
}
