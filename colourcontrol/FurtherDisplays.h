#pragma once

#include <QObject>
#include <QString>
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

// A further display's own thread: it runs the display's turns with plain
// sleeps and takes the interface's commands between them (a command that
// comes during a wait runs at once; the wait then goes on to its end).
class KeptDisplayThread {
public:
    KeptDisplayThread(int32_t handle, KeptDisplay::Events events);
    ~KeptDisplayThread();  // stops and joins the thread
    KeptDisplayThread(const KeptDisplayThread&) = delete;
    KeptDisplayThread& operator=(const KeptDisplayThread&) = delete;

    using Command = std::function<void(KeptDisplay&)>;
    void Post(Command command);

private:
    // Real time; a sleep ends early when the thread is to stop.
    class StoppableClock final : public LinkClock {
    public:
        explicit StoppableClock(KeptDisplayThread& owner) : owner_(owner) {}
        uint32_t TickCount() override { return SystemLinkClock().TickCount(); }
        void Sleep(uint32_t ms) override;

    private:
        KeptDisplayThread& owner_;
    };

    void Run();
    // Runs the commands waiting; false once the thread is to stop.
    bool RunCommands();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Command> commands_;
    std::atomic<bool> stopping_ = false;
    StoppableClock clock_;
    KeptDisplay display_;
    std::thread thread_;
};

// The Velk displays kept beside the first, each on its own thread. Lives on
// the interface thread; what the threads learn reaches it as queued calls
// and keeps each display's status here.
class FurtherDisplays final : public QObject {
    Q_OBJECT
public:
    explicit FurtherDisplays(QObject* parent = nullptr);
    ~FurtherDisplays() override;

    // A display not enumerated for this long has been unplugged for good.
    static constexpr uint32_t GoneAfter = 10000;

    // The further Velk displays an enumeration found (`now` on the link
    // clock): new ones are kept from now on in `mode`, moved ones told their
    // new handle, and one missing from enumerations for GoneAfter leaves.
    // One that became the first display (`firstHandle`) leaves quietly: the
    // panel's loop keeps it now.
    void Update(const std::vector<KeptDisplayIdentity>& found, const std::optional<KeptDisplayMode>& mode, uint32_t now,
                int32_t firstHandle = -1);
    void Apply(const KeptDisplayMode& mode);
    void SetGentleChanges(int strengthPercent, int fadeMs);
    // Every further display, or the one at `index` (0 the first further).
    void SetBrightness(int value);
    bool SetBrightnessOf(size_t index, int value);
    void RequestCheck();
    // Ends every thread (the program is ending); the statuses stay.
    void Stop();

    const std::vector<KeptDisplayStatus>& Statuses() const { return statuses_; }

signals:
    // A status changed, or the list did.
    void Changed();
    void PresenceChanged(const QString& name, bool present);
    // Unplugged for good: no longer kept.
    void DisplayLeft(const QString& name);
    // A display did not answer a look: an enumeration is to show where it is.
    void LookForDisplays();

private:
    struct Kept {
        int id = 0;
        std::unique_ptr<KeptDisplayThread> thread;
        bool seen = true;
        uint32_t unseenSince = 0;
    };
    size_t IndexOf(int id) const;
    KeptDisplay::Events EventsFor(int id);
    void Start(const KeptDisplayIdentity& identity, const std::optional<KeptDisplayMode>& mode);

    std::vector<Kept> kept_;
    std::vector<KeptDisplayStatus> statuses_;  // beside kept_, same order
    int nextId_ = 1;
};
