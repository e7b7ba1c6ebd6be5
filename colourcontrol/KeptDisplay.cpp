#include "KeptDisplay.h"

#include <algorithm>

#include "GainScale.h"
#include "LinkTimes.h"
#include "VendorCommands.h"
#include "WriteBudget.h"

KeptDisplay::KeptDisplay(int32_t handle, LinkClock& clock, Events events, const std::atomic<bool>& stopping)
    : channel_(handle, clock), clock_(clock), events_(std::move(events)), stopping_(stopping),
      fade_(LinkTimes::TransferSettle), presence_(true, clock.TickCount()) {
    channel_.RefuseWhile(&stopping_);
}

void KeptDisplay::Apply(const KeptDisplayMode& mode) {
    // Leaving the automatic mode forgets the reference: the next automatic
    // run starts with a change, whatever the light.
    if (Automatic() && mode.kind != ColorModeKind::Automatic) reference_ = {0, 0, 0, 0};
    // A new automatic run reads at once, as the mode's start always did.
    turnNow_ = mode.kind == ColorModeKind::Automatic && !Automatic();
    mode_ = mode;
    modeApplied_ = true;
    if (mode.kind == ColorModeKind::Automatic) return;  // its turns follow the light
    freshMatrixDue_ = false;
    gains_ = mode.matrix;
    AimAtGains();
}

void KeptDisplay::SetGentleChanges(int strengthPercent, int fadeMs) {
    const bool newStrength = strengthPercent != mode_.strengthPercent;
    const bool newFade = fadeMs != mode_.fadeMs;
    mode_.strengthPercent = strengthPercent;
    mode_.fadeMs = fadeMs;
    // A fade under way takes the new time from the step in force.
    if (newFade && fade_.Pending() && fade_.Target()) fade_.Aim(*fade_.Target(), uint32_t(fadeMs), clock_.TickCount());
    // The automatic gains in force at the new strength, with the fade.
    if (newStrength && Automatic() && matrixSent_) AimAtGains();
}

void KeptDisplay::SendGains(const GainMatrix& gains) {
    gains_ = gains;
    AimAtGains();
}

int32_t KeptDisplay::SetBrightness(int value) {
    brightness_ = value;
    const int32_t status = SendVcpFeature(channel_, BrightnessVcpCode, uint16_t(value));
    NotePresence(status == 0);
    if (status == 0 && events_.written) events_.written(false);
    return status;
}

void KeptDisplay::Moved(int32_t handle) {
    channel_.SetHandle(handle);
    held_.reset();
    presence_.RequestCheck(clock_.TickCount() - LinkTimes::CheckSettle);
}

void KeptDisplay::RequestCheck() { presence_.RequestCheck(clock_.TickCount()); }

void KeptDisplay::Turn() {
    if (!modeApplied_) return;
    turnNow_ = false;
    if (!Automatic() || !presence_.Present() || presence_.CheckDue(clock_.TickCount())) {
        // Outside the automatic mode, and while missing: a look when one is
        // due; the automatic turn keeps its pause and writes nothing until
        // the display answers a look (taken at the probe pace).
        Look();
        return;
    }
    Read();
}

void KeptDisplay::Read() {
    int channelsRead = 0;
    bool firstRead = true;
    std::optional<SensorReading> sensor;
    const int32_t status = ReadWithLowLightAveraging(
        reading_,
        [&](SensorReading& reading) {
            int further = 0;
            const int32_t read = ReadAmbientSensor(channel_, reading, firstRead ? channelsRead : further);
            // The sensor's own counts, before the low-light mean replaces them.
            if (firstRead && read >= 0) sensor = reading;
            firstRead = false;
            return read;
        },
        [this](uint32_t ms) { FadingWait(ms); }, [this] { return !stopping_ && !LinkTrafficStopped(); });
    NoteReading(status >= 0, channelsRead);
    if (presence_.TakeResend()) Resend();
    // A failed reading neither counts as a steady turn nor detects a change:
    // no matrix is ever computed from old counts beside new ones.
    if (status < 0) return;
    // A steady light tells nothing new: nobody is woken for it.
    if (sensor && (!told_ || told_->first != *sensor || told_->second != reading_)) {
        told_ = {*sensor, reading_};
        events_.readingTaken(*sensor, reading_);
    }
    if (StartAfreshFrom(reading_, reference_, debounceCounter_, freshMatrixDue_) ||
        LightChangeDue(reading_, reference_, debounceCounter_)) {
        gains_ = ComputeGainMatrix(reading_.red, reading_.green, reading_.blue, mode_.whiteLevel, reading_.white);
        AimAtGains();
    }
}

uint32_t KeptDisplay::NextTurnIn() const {
    if (turnNow_) return 0;
    if (Automatic()) return LinkTimes::Turn;
    return std::max<uint32_t>(presence_.NextLookIn(clock_.TickCount()), 1);
}

void KeptDisplay::Look() {
    const uint32_t now = clock_.TickCount();
    if (!presence_.LookDue(now)) return;
    const bool afresh = presence_.StartLook(now);
    const bool answered = Probe();
    NotePresence(answered);
    if (!answered) {
        if (afresh) LookForIt();
        return;
    }
    // A return, an answer after a silence or a fresh look (re-plug, hot-plug,
    // resume) may find a display that lost its matrix without ever being missed.
    if (presence_.TakeResend()) Resend();
}

// One sensor query, the cheapest message the display answers. A channel its
// sensor no longer answers is not a silent display: another channel tells,
// and the silent one is a fault of the sensor.
bool KeptDisplay::Probe() {
    if (QuerySensorChannel(channel_, presence_.ProbeChannel()) == 0) return true;
    if (LinkTrafficStopped() || stopping_) return false;
    const uint8_t other = presence_.OtherProbeChannel();
    if (QuerySensorChannel(channel_, other) != 0) return false;
    presence_.ProbeWith(other);
    if (presence_.NoteReading(false)) events_.sensorFaultChanged(true);
    return true;
}

// What the display showed before it went: in the automatic mode gains from
// the next complete reading (the light may have changed meanwhile), the
// mode's matrix otherwise; and the brightness, if set.
void KeptDisplay::Resend() {
    // It shows its own picture now, not the matrix in force: no fade from
    // that, and the matrix in force goes again.
    fade_.Forget();
    held_.reset();
    if (mode_.kind == ColorModeKind::Automatic) {
        freshMatrixDue_ = true;
    } else {
        gains_ = mode_.matrix;
        AimAtGains();
    }
    if (brightness_) SetBrightness(*brightness_);
}

void KeptDisplay::AimAtGains() {
    matrixSent_ = true;
    const bool automatic = mode_.kind == ColorModeKind::Automatic;
    // A fade takes no more writes than the day's budget has left.
    const uint64_t today = events_.writesToday ? events_.writesToday() : 0;
    fade_.Aim(automatic ? BlendTowardNeutral(gains_, mode_.strengthPercent) : gains_, uint32_t(mode_.fadeMs),
              clock_.TickCount(), FadeStepLimit(today, mode_.dailyWriteBudget));
    // Without a fade (or the first matrix, or after a return) it goes now.
    WriteDueStep();
}

std::optional<uint32_t> KeptDisplay::NextStepIn() const {
    if (!fade_.Pending()) return std::nullopt;
    return fade_.NextStepIn(clock_.TickCount());
}

void KeptDisplay::WriteDueStep() {
    const std::optional<GainMatrix> step = fade_.TakeDueStep(clock_.TickCount());
    if (!step) return;
    uint8_t encoded[ColorMatrixMessageLength];
    EncodeColorMatrix(*step, ltk::GainOfOne, encoded);
    std::array<uint8_t, ColorMatrixMessageLength> message{};
    std::copy(std::begin(encoded), std::end(encoded), message.begin());
    // What the display holds already costs it no write.
    if (held_ == message) return;
    const int32_t status = SendColorMatrix(channel_, *step, ltk::GainOfOne);
    NotePresence(status == 0);
    if (status != 0) {
        // What the display shows now is not known: the next matrix goes at once.
        fade_.Forget();
        held_.reset();
        return;
    }
    held_ = message;
    if (events_.written) events_.written(true);
    events_.matrixSent(*step);
}

void KeptDisplay::FadingWait(uint32_t ms) {
    const uint32_t start = clock_.TickCount();
    for (uint32_t passed = 0; passed < ms && !stopping_; passed = clock_.TickCount() - start) {
        const std::optional<uint32_t> step = NextStepIn();
        clock_.Sleep(step ? std::min(*step, ms - passed) : ms - passed);
        WriteDueStep();
    }
}

// What a reading told of the display (DisplayPresence::ReadingAnswered,
// else a probe of another channel) and of its sensor.
void KeptDisplay::NoteReading(bool complete, int channelsRead) {
    // A reading the program's end cut short tells nothing of the display.
    if (LinkTrafficStopped() || stopping_) return;
    const bool answered = presence_.ReadingAnswered(complete, channelsRead) || Probe();
    NotePresence(answered);
    if (answered) {
        if (presence_.NoteReading(complete)) events_.sensorFaultChanged(!complete);
        return;
    }
    // Silent while still counted present: it may have been re-plugged
    // elsewhere, so it is looked for afresh at the probe pace, not only once
    // it counts as gone.
    LookForIt();
}

void KeptDisplay::LookForIt() {
    const uint32_t now = clock_.TickCount();
    if (lastLookFor_ && now - *lastLookFor_ < LinkTimes::ProbeInterval) return;
    lastLookFor_ = now;
    events_.lookForIt();
}

void KeptDisplay::NotePresence(bool answered) {
    // At the end of the program the link refuses every transfer: no absence.
    if (LinkTrafficStopped()) return;
    NoteUnacknowledgedWrites();
    if (presence_.Note(answered, clock_.TickCount())) events_.presenceChanged(answered);
}

void KeptDisplay::NoteUnacknowledgedWrites() {
    const uint32_t unacknowledged = channel_.UnacknowledgedWrites();
    if (unacknowledged == unacknowledgedSeen_) return;
    unacknowledgedSeen_ = unacknowledged;
    held_.reset();
    if (presence_.Note(false, clock_.TickCount())) events_.presenceChanged(false);
}
