#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "AmbientAdaptation.h"
#include "ColorModeValue.h"
#include "DisplayChannel.h"
#include "DisplayPresence.h"
#include "KeptDisplayRules.h"
#include "MatrixFade.h"
#include "SensorReading.h"
#include "VendorCommands.h"

// The program's mode as one display takes it: in the automatic mode the
// display follows its own sensor (gains from its readings and the white
// level, blended to the strength); in the manual and disabled modes it shows
// `matrix`. Each new matrix fades in over `fadeMs`.
struct KeptDisplayMode {
    ColorModeKind kind = ColorModeKind::Disabled;
    GainMatrix matrix{};
    int whiteLevel = 0;
    int strengthPercent = 100;
    int fadeMs = 0;
    // Writes a day before fades go as single writes (0: no limit).
    int dailyWriteBudget = 0;
};

// One kept Velk display, the first as every further one: its turn, its
// reading with the low-light averaging, the debounce, its looks and probes
// and presence, the matrix owed after a return, the fade and the strength,
// and its brightness. Every call runs on the one thread that keeps the
// display; what it learns goes out through `Events`.
class KeptDisplay {
public:
    struct Events {
        // A complete reading: the sensor's own counts of its first read, and
        // the reading the gains come from (the low-light mean).
        std::function<void(const SensorReading& sensor, const SensorReading& used)> readingTaken;
        std::function<void(const GainMatrix&)> matrixSent;
        std::function<void(bool present)> presenceChanged;
        std::function<void(bool fault)> sensorFaultChanged;
        // The display did not answer: where it is now is to be found by a
        // fresh enumeration (its new handle comes back through Moved).
        std::function<void()> lookForIt;
        // A write reached it: a matrix (true) or a brightness (false).
        std::function<void(bool matrix)> written;
        // Its writes today, matrices and brightness alike (the daily budget's count).
        std::function<uint64_t()> writesToday;
    };

    // `clock` paces every transfer and wait; `stopping` ends the low-light
    // averaging and the waits early.
    KeptDisplay(int32_t handle, LinkClock& clock, Events events, const std::atomic<bool>& stopping);

    // Nothing is sent before the first mode.
    void Apply(const KeptDisplayMode& mode);
    // The fade time and the automatic mode's strength, kept in any mode.
    void SetGentleChanges(int strengthPercent, int fadeMs);
    // `gains` goes to the display now, through the fade (at the strength in
    // the automatic mode), as the gain computation's write does.
    void SendGains(const GainMatrix& gains);
    // The brightness (VCP 0x10), sent again with the matrix after a return;
    // the write's status (0 written).
    int32_t SetBrightness(int value);
    // Found under another handle (re-plugged): looked at afresh at once.
    void Moved(int32_t handle);
    // The displays changed or the machine resumed: a fresh look soon.
    void RequestCheck();

    // One turn: in the automatic mode a reading, the debounce test and, when
    // due, new gains written; in the other modes a look when one is due.
    void Turn();
    // Milliseconds from the end of a turn to the next (0: at once, after a
    // command that started the automatic mode).
    uint32_t NextTurnIn() const;
    // The steps of a fade under way: when the next is due (nullopt: none
    // pending), and its write once it is.
    std::optional<uint32_t> NextStepIn() const;
    void WriteDueStep();

    int32_t Handle() const { return channel_.Handle(); }
    bool Present() const { return presence_.Present(); }
    // It answers, but its last reading did not come in whole.
    bool SensorFault() const { return presence_.SensorFault(); }

private:
    bool Automatic() const { return modeApplied_ && mode_.kind == ColorModeKind::Automatic; }
    void Read();
    void Look();
    bool Probe();
    void Resend();
    // The one place its matrix goes out: aimed at through its fade, the
    // automatic gains at the strength first.
    void AimAtGains();
    // A wait of the turn (low-light averaging) that writes the fade's due steps.
    void FadingWait(uint32_t ms);
    // What a reading told about the display and its sensor (`channelsRead`
    // of four came in).
    void NoteReading(bool complete, int channelsRead);
    void NotePresence(bool answered);
    // A write the display did not take since the last look counts as a
    // silence, however short, before what answered after it: the display
    // is then owed what it was sent.
    void NoteUnacknowledgedWrites();
    // Asks for a fresh enumeration, at most once per probe interval.
    void LookForIt();

    HandleChannel channel_;
    LinkClock& clock_;
    Events events_;
    const std::atomic<bool>& stopping_;
    KeptDisplayMode mode_;
    bool modeApplied_ = false;
    bool turnNow_ = false;  // the next turn is due at once
    SensorReading reading_{1, 1, 1, 0};
    SensorReading reference_{1, 1, 1, 0};
    int32_t debounceCounter_ = DebounceCounterAtStart;
    GainMatrix gains_{};
    bool matrixSent_ = false;
    // Owed gains from a reading taken after it came back (or was found afresh).
    bool freshMatrixDue_ = false;
    // When a silent display last asked for a fresh enumeration.
    std::optional<uint32_t> lastLookFor_;
    uint32_t unacknowledgedSeen_ = 0;
    // The last reading told (the sensor's, the one the gains take).
    std::optional<std::pair<SensorReading, SensorReading>> told_;
    // The matrix message the display is known to hold: sent and taken, with
    // no write it did not take since. An equal one is not sent again.
    std::optional<std::array<uint8_t, ColorMatrixMessageLength>> held_;
    MatrixFade fade_;
    std::optional<int> brightness_;
    DisplayPresence presence_;
};
