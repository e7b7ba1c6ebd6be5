#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "KeptDisplay.h"
#include "KeptDisplayStatus.h"

// Told once a brightness asked for went out: whether it was written.
using BrightnessDone = std::function<void(bool written)>;

// A kept display's own thread: it runs the display's turns with plain
// sleeps and takes the interface's commands between them (a command that
// comes during a wait runs at once; the wait then goes on to its end).
class KeptDisplayThread {
public:
    KeptDisplayThread(int32_t handle, KeptDisplay::Events events);
    // Stops and joins the thread; a brightness still asked for goes out first.
    ~KeptDisplayThread();
    KeptDisplayThread(const KeptDisplayThread&) = delete;
    KeptDisplayThread& operator=(const KeptDisplayThread&) = delete;

    using Command = std::function<void(KeptDisplay&)>;
    void Post(Command command);
    // The latest value wins: asks made before it was written are told with
    // the write of the value that replaced theirs.
    void RequestBrightness(int value, BrightnessDone done);

private:
    // The link clock (scaled by the time scale); a sleep ends early when the
    // thread is to stop.
    class StoppableClock final : public LinkClock {
    public:
        explicit StoppableClock(KeptDisplayThread& owner) : owner_(owner) {}
        uint32_t TickCount() override { return SystemLinkClock().TickCount(); }
        void Sleep(uint32_t ms) override;

    private:
        KeptDisplayThread& owner_;
    };

    void Run();
    // Runs the commands waiting and a brightness asked for; false once the
    // thread is to stop.
    bool RunCommands();
    void WriteAskedBrightness();
    bool Idle() const { return commands_.empty() && !brightness_; }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Command> commands_;
    std::optional<int> brightness_;  // asked for, not yet written
    std::vector<BrightnessDone> brightnessDone_;
    std::atomic<bool> stopping_ = false;
    StoppableClock clock_;
    KeptDisplay display_;
    std::thread thread_;
};

// Every kept Velk display, each on its own thread (the first, as the start-up
// selected it, at the front). Lives on the interface thread: it finds the
// displays, starts and stops their keepers, hands them the mode and the
// gentle-change settings, and keeps one status per display from what the
// threads report as queued calls.
class DisplayKeepers final : public QObject {
    Q_OBJECT
public:
    // `writeCounts` (may be none) counts every display's writes; it must
    // outlive the keepers.
    explicit DisplayKeepers(QObject* parent = nullptr, WriteCountStore* writeCounts = nullptr);
    ~DisplayKeepers() override;

    // A display not enumerated for this long has been unplugged for good.
    static constexpr uint32_t GoneAfter = LinkTimes::GoneAfter;

    // Enumerates the displays again and takes what it finds (Update).
    void LookForDisplays();
    // The Velk displays an enumeration found (`now` on the link clock): new
    // ones are kept from now on in the mode in force, moved ones told their
    // new handle, and one missing from enumerations for GoneAfter leaves,
    // unless it is the last kept display. One that left is looked for at the
    // probe pace until it is back.
    void Update(const std::vector<KeptDisplayIdentity>& found, uint32_t now);
    // Every display takes `mode` (and every display found later).
    void Apply(const KeptDisplayMode& mode);
    const std::optional<KeptDisplayMode>& Mode() const { return mode_; }
    void SetGentleChanges(int strengthPercent, int fadeMs);
    // The gain computation's write: `gains` to the first display.
    void SendGainsToFirst(const GainMatrix& gains);
    // Every display that answers, or the one at `index` (0 the first). `done`
    // is told, on the interface thread, whether the value was written (to
    // every kept display). False when there is no such display, or none that
    // answers: nothing is asked, and `done` is never told.
    bool SetBrightness(int value, BrightnessDone done = {});
    bool SetBrightnessOf(size_t index, int value, BrightnessDone done = {});
    // The displays changed or the machine resumed: every one looks afresh.
    void RequestCheck();
    // The displays changed (a hot-plug): every one looks afresh, and the
    // displays are enumerated once the burst of such events has settled.
    void DisplaysChanged();
    // Ends every thread (the program is ending) once the brightness asked
    // last has gone out; the statuses stay.
    void Stop();

    const std::vector<KeptDisplayStatus>& Statuses() const { return statuses_; }

signals:
    // A status changed, or the list did: the one change signal.
    void Changed();
    void ReadingTaken(size_t index, const SensorReading& sensor, const SensorReading& used);
    void MatrixSent(size_t index, const GainMatrix& matrix);
    void PresenceChanged(size_t index, const QString& name, bool present);
    void SensorFaultChanged(size_t index, bool fault);
    // Unplugged for good: no longer kept.
    void DisplayLeft(const QString& name);
    // Today's writes to the display reached the daily budget: its fades go
    // as single writes until tomorrow. Once a day per display.
    void WriteBudgetReached(size_t index, const QString& name);

private:
    struct Kept {
        int id = 0;
        std::unique_ptr<KeptDisplayThread> thread;
        bool seen = true;
        uint32_t unseenSince = 0;
    };
    size_t IndexOf(int id) const;
    KeptDisplay::Events EventsFor(int id, const WriteCountKey& key);
    void NoteWrites(size_t index, KeptDisplayStatus& status);
    void Start(const KeptDisplayIdentity& identity);
    // Runs one enumeration soon (several asks at once make one).
    void LookSoon();
    void ScheduleLookForLeft();

    std::vector<Kept> kept_;
    std::vector<KeptDisplayStatus> statuses_;  // beside kept_, same order
    // The EDIDs of displays that left: looked for until they are back.
    std::vector<std::vector<uint8_t>> left_;
    std::optional<KeptDisplayMode> mode_;
    QTimer lookSoon_;
    QTimer lookForLeft_;
    QTimer lookAfterChanges_;
    WriteCountStore* writeCounts_;
    QTimer saveWriteCounts_;
    // The day each display's budget notice was last told.
    std::vector<std::pair<WriteCountKey, QDate>> budgetTold_;
    bool stopped_ = false;
    int nextId_ = 1;
};

// Every display of the link that the program keeps, as an enumeration now
// finds them (the selected one first).
std::vector<KeptDisplayIdentity> FindKeptDisplays();
// The kept displays of `table` (the start-up's enumeration); `selectedEdid`:
// the selected display's, as the selection read it.
std::vector<KeptDisplayIdentity> KeptDisplaysOf(const TMonitorTable& table, const TEDID* selectedEdid = nullptr);
