/*
 * Runs each kept display on a thread of its own and keeps a status for each. Orders go down as
 * commands: Apply, SetBrightnessOf and the like Post a lambda, which the Run loop executes between
 * turns on the display's thread. Reports come back as queued calls that carry the display's id,
 * change its status and emit signals on the interface thread. kept_ and statuses_ run in parallel,
 * so an entry added to or erased from one must be added to or erased from the other.
 */
#include "FurtherDisplays.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>

void KeptDisplayThread::StoppableClock::Sleep(uint32_t ms) {
    std::unique_lock<std::mutex> lock(owner_.mutex_);
    // The wait releases the mutex, so Post gets through meanwhile. Its notify does not end the
    // sleep, as the predicate looks at stopping_ alone; the command runs once the turn is over.
    owner_.wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return owner_.stopping_.load(); });
}

// thread_ has to be initialised last: Run starts at once and uses the mutex, the queue, clock_ and
// display_.
KeptDisplayThread::KeptDisplayThread(int32_t handle, KeptDisplay::Events events)
    : clock_(*this), display_(handle, clock_, std::move(events), stopping_), thread_([this] { Run(); }) {}

KeptDisplayThread::~KeptDisplayThread() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so that a waiter cannot test the predicate, miss the notify and
        // then sleep out its whole wait. Commands still queued are dropped.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void KeptDisplayThread::Post(Command command) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(std::move(command));
    }
    wake_.notify_all();
}

bool KeptDisplayThread::RunCommands() {
    std::deque<Command> waiting;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole queue lets the commands run without the mutex, so Post does not wait
        // for a slow one. A command posted meanwhile is run by the next call.
        waiting.swap(commands_);
    }
    for (Command& command : waiting) {
        if (stopping_) return false;
        command(display_);
    }
    return !stopping_;
}

void KeptDisplayThread::Run() {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    while (RunCommands()) {
        display_.Turn();
        auto turnDue = Clock::now() + milliseconds(display_.NextTurnIn());
        for (;;) {
            // The fade's steps go out from this wait, each when it is due.
            const std::optional<uint32_t> step = display_.NextStepIn();
            const auto deadline = step ? std::min(turnDue, Clock::now() + milliseconds(*step)) : turnDue;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_until(lock, deadline, [this] { return stopping_ || !commands_.empty(); });
                if (stopping_) return;
            }
            if (!RunCommands()) return;
            // Reached after a command as well as at the deadline, so the display itself has to
            // judge whether a step is due. The inner loop then asks NextStepIn afresh.
            display_.WriteDueStep();
            // A command may bring the next look closer (a check, another mode).
            turnDue = std::min(turnDue, Clock::now() + milliseconds(display_.NextTurnIn()));
            if (Clock::now() >= turnDue) break;
        }
    }
}

FurtherDisplays::FurtherDisplays(QObject* parent) : QObject(parent) {}

FurtherDisplays::~FurtherDisplays() { Stop(); }

// Each reset joins that display's thread before the next is stopped. The entries stay with a null
// thread, which is why Apply and the other senders test for it.
void FurtherDisplays::Stop() {
    for (Kept& kept : kept_) kept.thread.reset();
}

size_t FurtherDisplays::IndexOf(int id) const {
    for (size_t i = 0; i < kept_.size(); ++i)
        if (kept_[i].id == id) return i;
    // The size stands for "not found"; callers compare it with the length of the lists.
    return kept_.size();
}

// Each event is handed to the interface thread; one for a display that has
// left meanwhile finds no status and is dropped.
KeptDisplay::Events FurtherDisplays::EventsFor(int id) {
    // The callbacks run on the display's thread and hold the id instead of a position, since
    // positions shift when a display leaves. IndexOf looks up the current one when the queued call
    // runs.
    const QPointer<FurtherDisplays> self(this);
    auto onInterface = [self, id](auto change) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, change] {
                if (!self) return;
                const size_t index = self->IndexOf(id);
                if (index < self->statuses_.size()) change(*self, self->statuses_[index]);
            },
            Qt::QueuedConnection);
    };
    KeptDisplay::Events events;
    events.readingTaken = [onInterface](const SensorReading& reading) {
        onInterface([reading](FurtherDisplays& displays, KeptDisplayStatus& status) {
            status.reading = reading;
            emit displays.Changed();
        });
    };
    events.matrixSent = [onInterface](const GainMatrix& matrix) {
        // Taken on the display's thread, before queueing, so a busy interface does not make the
        // send look later than it was.
        const auto at = std::chrono::steady_clock::now();
        onInterface([matrix, at](FurtherDisplays& displays, KeptDisplayStatus& status) {
            status.matrix = matrix;
            status.matrixSentAt = at;
            emit displays.Changed();
        });
    };
    events.presenceChanged = [onInterface](bool present) {
        onInterface([present](FurtherDisplays& displays, KeptDisplayStatus& status) {
            // Start sets present to true, so a first report of true emits nothing and a first
            // false does.
            if (status.present == present) return;
            status.present = present;
            emit displays.Changed();
            emit displays.PresenceChanged(status.identity.name, present);
        });
    };
    events.lookForIt = [onInterface] {
        onInterface([](FurtherDisplays& displays, KeptDisplayStatus&) { emit displays.LookForDisplays(); });
    };
    return events;
}

void FurtherDisplays::Start(const KeptDisplayIdentity& identity, const std::optional<KeptDisplayMode>& mode) {
    Kept kept;
    kept.id = nextId_++;
    KeptDisplayStatus status;
    status.identity = identity;
    status.present = true;
    // The thread may report before the entry is in the lists. Its events are queued, so they run
    // only after Start has returned to the event loop and the id can be found.
    kept.thread = std::make_unique<KeptDisplayThread>(identity.handle, EventsFor(kept.id));
    if (mode) kept.thread->Post([mode = *mode](KeptDisplay& display) { display.Apply(mode); });
    kept_.push_back(std::move(kept));
    statuses_.push_back(std::move(status));
}

void FurtherDisplays::Update(const std::vector<KeptDisplayIdentity>& found, const std::optional<KeptDisplayMode>& mode,
                             uint32_t now, int32_t firstHandle) {
    // matched keeps a found display from being given to two kept ones, and whatever stays
    // unmatched is started as new. Handles are compared before EDIDs so that twins with equal
    // EDIDs keep their places: with 5 and 7 kept and 5 and 9 found, 5 stays and only 7 moves to 9.
    std::vector<bool> matched(found.size(), false);
    std::vector<bool> placed(kept_.size(), false);
    // The same handle is the same display on the same bus.
    for (size_t k = 0; k < kept_.size(); ++k)
        for (size_t f = 0; f < found.size(); ++f)
            if (!matched[f] && found[f].handle == statuses_[k].identity.handle) {
                matched[f] = placed[k] = true;
                statuses_[k].identity = found[f];
                break;
            }
    // One whose handle is gone and whose EDID shows up under a new handle
    // was plugged in elsewhere.
    for (size_t k = 0; k < kept_.size(); ++k) {
        if (placed[k]) continue;
        for (size_t f = 0; f < found.size(); ++f)
            if (!matched[f] && found[f].edid == statuses_[k].identity.edid) {
                matched[f] = placed[k] = true;
                statuses_[k].identity = found[f];
                const int32_t handle = found[f].handle;
                kept_[k].thread->Post([handle](KeptDisplay& display) { display.Moved(handle); });
                break;
            }
    }
    bool changed = false;
    // Goes from back to front, so an erase leaves the positions still to be visited, and their
    // placed flags, valid.
    for (size_t k = kept_.size(); k-- > 0;) {
        Kept& kept = kept_[k];
        if (placed[k]) {
            kept.seen = true;
            continue;
        }
        // A display missing from the found ones whose handle is now firstHandle leaves at once,
        // without the GoneAfter wait and without DisplayLeft.
        const bool nowFirst = statuses_[k].identity.handle == firstHandle;
        if (kept.seen) {
            kept.seen = false;
            kept.unseenSince = now;
        }
        // On the first miss the difference is 0, so the display stays until an Update at least
        // GoneAfter later still misses it. Being found in between sets seen, and the next miss
        // starts the count anew.
        if (!nowFirst && now - kept.unseenSince < GoneAfter) continue;
        const QString name = statuses_[k].identity.name;
        // Erasing destroys the KeptDisplayThread, which joins, so Update waits here until the
        // thread has ended. The name was copied first because the signal follows the erase.
        kept_.erase(kept_.begin() + std::ptrdiff_t(k));
        statuses_.erase(statuses_.begin() + std::ptrdiff_t(k));
        changed = true;
        if (!nowFirst) emit DisplayLeft(name);
    }
    for (size_t f = 0; f < found.size(); ++f) {
        if (matched[f]) continue;
        Start(found[f], mode);
        changed = true;
    }
    if (changed) emit Changed();
}

void FurtherDisplays::Apply(const KeptDisplayMode& mode) {
    for (Kept& kept : kept_)
        if (kept.thread) kept.thread->Post([mode](KeptDisplay& display) { display.Apply(mode); });
}

void FurtherDisplays::SetGentleChanges(int strengthPercent, int fadeMs) {
    for (Kept& kept : kept_)
        if (kept.thread)
            kept.thread->Post(
                [strengthPercent, fadeMs](KeptDisplay& display) { display.SetGentleChanges(strengthPercent, fadeMs); });
}

void FurtherDisplays::SetBrightness(int value) {
    for (size_t i = 0; i < kept_.size(); ++i) SetBrightnessOf(i, value);
}

// The value is posted even when the display was last reported missing; the result then is false
// although the command is queued. An index past the end or a stopped thread gives false with
// nothing posted.
bool FurtherDisplays::SetBrightnessOf(size_t index, int value) {
    if (index >= kept_.size() || !kept_[index].thread) return false;
    kept_[index].thread->Post([value](KeptDisplay& display) { display.SetBrightness(value); });
    return statuses_[index].present;
}

// The post wakes Run from its wait, and turnDue is then recomputed, so the look need not wait for
// the turn planned before.
void FurtherDisplays::RequestCheck() {
    for (Kept& kept : kept_)
        if (kept.thread) kept.thread->Post([](KeptDisplay& display) { display.RequestCheck(); });
}
