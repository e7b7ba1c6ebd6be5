/*
 * Runs one thread per kept display and keeps a status list for the interface beside them. Work
 * goes down as commands posted to a keeper's queue, while brightness has a slot of its own where
 * the newest value wins. News comes back as events queued to the thread of the DisplayKeepers
 * object, which alone changes the statuses and emits the signals. Enumerations, started by timers,
 * are compared with the kept displays to start, move or end keepers. kept_ and statuses_ are
 * parallel lists and must grow and shrink together; Stop joins the threads before the write counts
 * are saved.
 */
#include "DisplayKeepers.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <chrono>

#include "Edidclass.h"
#include "LinkTimes.h"
#include "MonitorChannel.h"
#include "WriteBudget.h"

// Waits on the keeper's condition variable instead of sleeping, so the destructor can cut a link
// wait short. The predicate looks at stopping_ alone: a posted command wakes it but does not
// shorten the wait. It locks mutex_, so the keeper's thread must not hold that mutex when it calls
// into the display.
void KeptDisplayThread::StoppableClock::Sleep(uint32_t ms) {
    std::unique_lock<std::mutex> lock(owner_.mutex_);
    owner_.wake_.wait_for(lock, std::chrono::milliseconds(RealMsFor(ms)), [this] { return owner_.stopping_.load(); });
}

// Run starts as soon as thread_ is built and uses the other members at once. Members are built in
// the order of their declaration, so thread_ has to be declared after them.
KeptDisplayThread::KeptDisplayThread(int32_t handle, KeptDisplay::Events events)
    : clock_(*this), display_(handle, clock_, std::move(events), stopping_), thread_([this] { Run(); }) {}

KeptDisplayThread::~KeptDisplayThread() {
    {
        // Setting the flag under the mutex keeps a waiter from checking its predicate, missing the
        // change and then sleeping through the notification.
        const std::lock_guard<std::mutex> lock(mutex_);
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

// Requests made while the thread is busy collapse: after 10, 20 and 30 only 30 is written, and all
// the callbacks gathered so far get the result of that one write.
void KeptDisplayThread::RequestBrightness(int value, BrightnessDone done) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        brightness_ = value;
        if (done) brightnessDone_.push_back(std::move(done));
    }
    wake_.notify_all();
}

void KeptDisplayThread::WriteAskedBrightness() {
    std::optional<int> value;
    std::vector<BrightnessDone> done;
    {
        // Value and callbacks are taken together, so a request arriving during the write keeps its
        // own pair for the next round. The lock is released before the write, which may wait on
        // clock_ and lock the same mutex.
        const std::lock_guard<std::mutex> lock(mutex_);
        value = std::exchange(brightness_, std::nullopt);
        done.swap(brightnessDone_);
    }
    if (!value) return;
    const bool written = display_.SetBrightness(*value) == 0;
    // Called on the keeper's thread; a callback that touches interface state has to pass itself
    // on.
    for (BrightnessDone& tell : done) tell(written);
}

// Returns false only when the thread is to stop. The queue is swapped out under the lock and run
// without it, so others can post meanwhile, and commands keep their posting order. Brightness
// comes after them, so it follows a mode change from the same batch. Commands not yet begun when
// stopping are dropped.
bool KeptDisplayThread::RunCommands() {
    std::deque<Command> waiting;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting.swap(commands_);
    }
    for (Command& command : waiting) {
        if (stopping_) return false;
        command(display_);
    }
    if (stopping_) return false;
    WriteAskedBrightness();
    return !stopping_;
}

void KeptDisplayThread::Run() {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    // Turns link ticks into a real point in time through RealMsFor, the same scaling that the
    // clock's Sleep uses.
    const auto in = [](uint32_t ticks) { return Clock::now() + milliseconds(RealMsFor(ticks)); };
    // The outer loop takes one full turn per pass; the inner one waits for the next turn while it
    // serves fade steps and commands.
    while (RunCommands()) {
        display_.Turn();
        auto turnDue = in(display_.NextTurnIn());
        for (;;) {
            // The fade's steps go out from this wait, each when it is due.
            const std::optional<uint32_t> step = display_.NextStepIn();
            // With a turn due in 500 ms and a fade step due in 40 ms, the wait ends after 40 ms,
            // the step goes out and the loop waits again.
            const auto deadline = step ? std::min(turnDue, in(*step)) : turnDue;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_until(lock, deadline, [this] { return stopping_ || !Idle(); });
                // This break leaves only the inner loop; the check after that loop ends the outer
                // one.
                if (stopping_) break;
            }
            if (!RunCommands()) break;
            display_.WriteDueStep();
            // A command may bring the next look closer (a check, another mode).
            turnDue = std::min(turnDue, in(display_.NextTurnIn()));
            if (Clock::now() >= turnDue) break;
        }
        if (stopping_) break;
    }
    // The last brightness asked for reaches the display before the end, with
    // the link's waits (the destructor waits for this thread meanwhile).
    stopping_ = false;
    // RunCommands skips the brightness slot when stopping, so a value may still be waiting here.
    // The flag had to be cleared first, because Sleep returns at once while it is set. Once link
    // traffic is stopped nothing is written and the callbacks are not called.
    if (!LinkTrafficStopped()) WriteAskedBrightness();
}

DisplayKeepers::DisplayKeepers(QObject* parent, WriteCountStore* writeCounts)
    : QObject(parent), writeCounts_(writeCounts) {
    saveWriteCounts_.setSingleShot(true);
    connect(&saveWriteCounts_, &QTimer::timeout, this, [this] {
        if (writeCounts_) writeCounts_->SaveIfDue();
    });
    lookSoon_.setSingleShot(true);
    // A zero interval runs the look from the event loop, so several requests made before then end
    // in one enumeration.
    lookSoon_.setInterval(0);
    connect(&lookSoon_, &QTimer::timeout, this, &DisplayKeepers::LookForDisplays);
    lookForLeft_.setSingleShot(true);
    lookAfterChanges_.setSingleShot(true);
    lookAfterChanges_.setInterval(int(RealMsFor(LinkTimes::CheckSettle)));
    connect(&lookAfterChanges_, &QTimer::timeout, this, &DisplayKeepers::LookForDisplays);
    connect(&lookForLeft_, &QTimer::timeout, this, &DisplayKeepers::LookForDisplays);
}

DisplayKeepers::~DisplayKeepers() { Stop(); }

// Resetting a thread waits for it to end, its last brightness write included, so the counts are
// saved only after that write has been counted. The entries stay in kept_ with an empty thread
// pointer, which is why other methods test it before posting.
void DisplayKeepers::Stop() {
    stopped_ = true;
    lookSoon_.stop();
    lookForLeft_.stop();
    lookAfterChanges_.stop();
    for (Kept& kept : kept_) kept.thread.reset();
    saveWriteCounts_.stop();
    if (writeCounts_) writeCounts_->Save();
}

// Ids stay fixed while positions shift when a display leaves. An unknown id gives kept_.size(),
// which callers must check against the list.
size_t DisplayKeepers::IndexOf(int id) const {
    for (size_t i = 0; i < kept_.size(); ++i)
        if (kept_[i].id == id) return i;
    return kept_.size();
}

// Each event is handed to the interface thread; one for a display that has
// left meanwhile finds no status and is dropped.
KeptDisplay::Events DisplayKeepers::EventsFor(int id, const WriteCountKey& key) {
    const QPointer<DisplayKeepers> self(this);
    // Wraps a change to a status so that it runs later on this object's thread. It captures the
    // id, not the index, and looks the index up on arrival, because displays may have left in
    // between. `self` is tested there again since the object may be gone by then.
    auto onInterface = [self, id](auto change) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, change] {
                if (!self) return;
                const size_t index = self->IndexOf(id);
                if (index < self->statuses_.size()) change(*self, index, self->statuses_[index]);
            },
            Qt::QueuedConnection);
    };
    KeptDisplay::Events events;
    events.readingTaken = [onInterface](const SensorReading& sensor, const SensorReading& used) {
        onInterface([sensor, used](DisplayKeepers& keepers, size_t index, KeptDisplayStatus& status) {
            status.reading = sensor;
            emit keepers.ReadingTaken(index, sensor, used);
            emit keepers.Changed();
        });
    };
    events.matrixSent = [onInterface](const GainMatrix& matrix) {
        // Taken on the keeper's thread before queueing, so a busy interface does not make the
        // matrix look newer than it is.
        const auto at = std::chrono::steady_clock::now();
        onInterface([matrix, at](DisplayKeepers& keepers, size_t index, KeptDisplayStatus& status) {
            status.matrix = matrix;
            status.matrixSentAt = at;
            emit keepers.MatrixSent(index, matrix);
            emit keepers.Changed();
        });
    };
    events.presenceChanged = [onInterface](bool present) {
        onInterface([present](DisplayKeepers& keepers, size_t index, KeptDisplayStatus& status) {
            // An unchanged state ends here, so the signals below mark real transitions only.
            if (status.present == present) return;
            status.present = present;
            emit keepers.PresenceChanged(index, status.identity.name, present);
            emit keepers.Changed();
        });
    };
    events.sensorFaultChanged = [onInterface](bool fault) {
        onInterface([fault](DisplayKeepers& keepers, size_t index, KeptDisplayStatus& status) {
            if (status.sensorFault == fault) return;
            status.sensorFault = fault;
            emit keepers.SensorFaultChanged(index, fault);
            emit keepers.Changed();
        });
    };
    events.lookForIt = [onInterface] {
        onInterface([](DisplayKeepers& keepers, size_t, KeptDisplayStatus&) { keepers.LookSoon(); });
    };
    // Counted on the keeper's thread (the store is shared), told on the interface's.
    WriteCountStore* const counts = writeCounts_;
    // The key is captured by value because status.identity belongs to the interface's thread.
    events.written = [onInterface, counts, key](bool matrix) {
        if (!counts) return;
        if (matrix)
            counts->CountMatrixWrite(key);
        else
            counts->CountBrightnessWrite(key);
        onInterface([](DisplayKeepers& keepers, size_t index, KeptDisplayStatus& status) {
            keepers.NoteWrites(index, status);
        });
    };
    events.writesToday = [counts, key]() -> uint64_t { return counts ? counts->CountsOf(key).Today() : 0; };
    return events;
}

// Reached only from the `written` event, which has already returned when there is no store, so
// writeCounts_ is used without a test.
void DisplayKeepers::NoteWrites(size_t index, KeptDisplayStatus& status) {
    const WriteCountKey key = WriteCountKeyOf(status.identity);
    status.writes = writeCounts_->CountsOf(key);
    // A running timer is left alone; restarting it on each write would let a steady stream of
    // writes put the save off again and again. The extra 1 makes it fire just after the due
    // moment.
    if (const auto due = writeCounts_->SaveDueIn(); due && !saveWriteCounts_.isActive())
        saveWriteCounts_.start(int(due->count()) + 1);
    const int budget = mode_ ? mode_->dailyWriteBudget : 0;
    // The leading :: picks the free function, since the signal of the same name hides it inside
    // the class. The budget is 0 until a mode has been applied.
    if (::WriteBudgetReached(status.writes.Today(), budget)) {
        const QDate today = QDate::currentDate();
        // What was told is kept by write count key, not by list entry, so a display that leaves
        // and returns the same day is not announced twice. A new entry starts with a null date,
        // which differs from today and so lets the first announcement through.
        auto told = std::find_if(budgetTold_.begin(), budgetTold_.end(), [&](const auto& t) { return t.first == key; });
        if (told == budgetTold_.end()) told = budgetTold_.insert(budgetTold_.end(), {key, QDate()});
        if (told->second != today) {
            told->second = today;
            emit WriteBudgetReached(index, status.identity.name);
        }
    }
    emit Changed();
}

void DisplayKeepers::LookSoon() {
    if (!stopped_) lookSoon_.start();
}

void DisplayKeepers::LookForDisplays() {
    if (stopped_ || MessageBuffer == nullptr || LinkTrafficStopped()) return;
    Update(FindKeptDisplays(), CurrentLinkClock().TickCount());
}

// Gives the display a fresh id and its own thread. Events the thread sends before the entry is in
// the lists are only queued, and are looked up by id after this method has returned.
void DisplayKeepers::Start(const KeptDisplayIdentity& identity) {
    Kept kept;
    kept.id = nextId_++;
    KeptDisplayStatus status;
    status.identity = identity;
    status.present = true;
    const WriteCountKey key = WriteCountKeyOf(identity);
    if (writeCounts_) status.writes = writeCounts_->CountsOf(key);
    kept.thread = std::make_unique<KeptDisplayThread>(identity.handle, EventsFor(kept.id, key));
    // Brings a display found later to the mode already in use; without a remembered mode it waits
    // for the next Apply.
    if (mode_) kept.thread->Post([mode = *mode_](KeptDisplay& display) { display.Apply(mode); });
    kept_.push_back(std::move(kept));
    statuses_.push_back(std::move(status));
    // Back after it left: no longer looked for.
    left_.erase(std::remove(left_.begin(), left_.end(), identity.edid), left_.end());
}

// Matches in two passes, exact matches first. Were both done at once, a display with the same EDID
// as another could claim the other's entry and be taken for moved. `matched` keeps one found
// display from serving two keepers; what stays unplaced may have left, and what stays unmatched is
// new.
void DisplayKeepers::Update(const std::vector<KeptDisplayIdentity>& found, uint32_t now) {
    if (stopped_) return;
    std::vector<bool> matched(found.size(), false);
    std::vector<bool> placed(kept_.size(), false);
    // The same handle with the same EDID is the same display on the same bus.
    for (size_t k = 0; k < kept_.size(); ++k)
        for (size_t f = 0; f < found.size(); ++f)
            if (!matched[f] && found[f].handle == statuses_[k].identity.handle &&
                found[f].edid == statuses_[k].identity.edid) {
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
                // The handle is used by the keeper's thread, so the change goes through its queue
                // rather than being made from here.
                kept_[k].thread->Post([handle](KeptDisplay& display) { display.Moved(handle); });
                break;
            }
    }
    bool changed = false;
    // Runs from the back so that erasing an entry leaves the lower indexes in step with `placed`.
    for (size_t k = kept_.size(); k-- > 0;) {
        Kept& kept = kept_[k];
        if (placed[k]) {
            kept.seen = true;
            continue;
        }
        // Only the first miss sets the time; later misses measure from it, so a display absent for
        // less than GoneAfter keeps its thread and status.
        if (kept.seen) {
            kept.seen = false;
            kept.unseenSince = now;
        }
        // The last display stays, missing, so that the program still tells
        // which display it keeps; its own looks go on looking for it.
        const bool last = kept_.size() == 1 && found.empty();
        if (last || now - kept.unseenSince < GoneAfter) continue;
        const QString name = statuses_[k].identity.name;
        left_.push_back(statuses_[k].identity.edid);
        // Erasing the entry destroys its thread object, so this waits until that keeper has
        // finished.
        kept_.erase(kept_.begin() + std::ptrdiff_t(k));
        statuses_.erase(statuses_.begin() + std::ptrdiff_t(k));
        changed = true;
        emit DisplayLeft(name);
    }
    for (size_t f = 0; f < found.size(); ++f) {
        if (matched[f]) continue;
        Start(found[f]);
        changed = true;
    }
    ScheduleLookForLeft();
    if (changed) emit Changed();
}

// A display still kept asks for enumerations itself while it is silent
// (its keeper's looks); one that left has no keeper to ask, so it is
// looked for here at the probe pace.
void DisplayKeepers::ScheduleLookForLeft() {
    if (left_.empty()) {
        lookForLeft_.stop();
        return;
    }
    // The timer is single-shot and Update calls this at its end, so the looks repeat for as long
    // as left_ holds an EDID. A running wait is not restarted, or frequent updates could hold the
    // look back.
    if (!lookForLeft_.isActive()) lookForLeft_.start(int(RealMsFor(LinkTimes::ProbeInterval)));
}

void DisplayKeepers::Apply(const KeptDisplayMode& mode) {
    // Remembered for displays started later and for the daily budget in NoteWrites.
    mode_ = mode;
    for (Kept& kept : kept_)
        if (kept.thread) kept.thread->Post([mode](KeptDisplay& display) { display.Apply(mode); });
}

void DisplayKeepers::SetGentleChanges(int strengthPercent, int fadeMs) {
    // The remembered mode is changed too; otherwise a display started later would get the old
    // strength and fade.
    if (mode_) {
        mode_->strengthPercent = strengthPercent;
        mode_->fadeMs = fadeMs;
    }
    for (Kept& kept : kept_)
        if (kept.thread)
            kept.thread->Post(
                [strengthPercent, fadeMs](KeptDisplay& display) { display.SetGentleChanges(strengthPercent, fadeMs); });
}

void DisplayKeepers::SendGainsToFirst(const GainMatrix& gains) {
    if (kept_.empty() || !kept_.front().thread) return;
    kept_.front().thread->Post([gains](KeptDisplay& display) { display.SendGains(gains); });
}

// True means at least one write was asked for and `done` will report on them together; false means
// no display is present to answer and `done` is not called.
bool DisplayKeepers::SetBrightness(int value, BrightnessDone done) {
    std::vector<size_t> answering;
    for (size_t i = 0; i < kept_.size(); ++i)
        if (kept_[i].thread && statuses_[i].present) answering.push_back(i);
    if (answering.empty()) return false;
    // Told once every display's write is through: written to them all or not.
    struct Tally {
        size_t waiting;
        bool written;
        BrightnessDone done;
    };
    // With three displays kept and two present, waiting starts at 2 and written at false, so the
    // final answer is false even if both writes succeed.
    auto tally = std::make_shared<Tally>(Tally{answering.size(), answering.size() == kept_.size(), std::move(done)});
    for (size_t i : answering)
        SetBrightnessOf(i, value, [tally](bool written) {
            // These callbacks are queued to this object's thread and run one after another, so the
            // tally needs no lock.
            tally->written = tally->written && written;
            if (--tally->waiting == 0 && tally->done) tally->done(tally->written);
        });
    return true;
}

// On false nothing is queued and `done` is not called. Otherwise the result arrives on the
// keeper's thread and is passed to this object's thread, where `done` runs if the object still
// exists.
bool DisplayKeepers::SetBrightnessOf(size_t index, int value, BrightnessDone done) {
    if (index >= kept_.size() || !kept_[index].thread || !statuses_[index].present) return false;
    const QPointer<DisplayKeepers> self(this);
    kept_[index].thread->RequestBrightness(value, [self, done = std::move(done)](bool written) {
        if (!done) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, done, written] {
                if (self) done(written);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void DisplayKeepers::DisplaysChanged() {
    RequestCheck();
    // Starting the timer again restarts its wait, so a burst of change notices leads to one look
    // after the last of them. The displays already kept are asked to check at once, without
    // waiting for it.
    if (!stopped_) lookAfterChanges_.start();
}

void DisplayKeepers::RequestCheck() {
    for (Kept& kept : kept_)
        if (kept.thread) kept.thread->Post([](KeptDisplay& display) { display.RequestCheck(); });
}

std::vector<KeptDisplayIdentity> KeptDisplaysOf(const TMonitorTable& table, const TEDID* selectedEdid) {
    std::vector<KeptDisplayIdentity> found;
    ForEachKeptDisplay(
        table, [&](int32_t i, const TEDID& edid) { found.push_back(IdentityOfDisplay(edid, table.handles[i])); },
        selectedEdid);
    return found;
}

// The order matters: the enumeration fills the handles and count that the selection reads, and the
// selected index and EDID are then used to collect the kept displays.
std::vector<KeptDisplayIdentity> FindKeptDisplays() {
    TMonitorTable table;
    table.count = EnumerateDisplaysAgain(table.handles);
    TEDID edid(TEDID::FullSize);
    table.selected = SelectSupportedMonitor(0, table.handles, table.count, &edid);
    return KeptDisplaysOf(table, &edid);
}
