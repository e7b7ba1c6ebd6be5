/*
 * Lays the choices not yet on disk over the INI file and lets one worker thread write them. A
 * Write call puts its value into pending_ and schedules the worker, which copies the list, writes
 * the copy with the lock released, then drops what was saved or plans a retry, and reports back
 * through the event loop. mutex_ guards pending_ and the scheduling state, while kind_ and
 * watcher_ are used on the owning thread alone and need no lock.
 */
#include "UserSettingsFile.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QMetaObject>
#include <algorithm>
#include <exception>
#include <utility>

#include "AtomicFile.h"
#include "LocaleDateTime.h"

namespace {
// A change the watcher sees this soon after a try is taken for the try's own
// temporary file; the retries' pace covers a real one.
constexpr std::chrono::milliseconds kOwnChangeEcho{200};

// Section and key ignore case, so "ColorMode" and "colormode" share one pending entry.
bool SameKey(const IniValue& value, const QString& section, const QString& key) {
    return value.section.compare(section, Qt::CaseInsensitive) == 0 && value.key.compare(key, Qt::CaseInsensitive) == 0;
}
}  // namespace

// The thread starts in the body, once the members that Work() uses have been constructed.
UserSettingsFile::UserSettingsFile(QString path, SettingsWritePace pace)
    : file_(std::move(path)), pace_(pace), retry_(pace.firstRetry) {
    worker_ = std::thread([this] { Work(); });
}

UserSettingsFile::~UserSettingsFile() {
    {
        // Setting stop_ under the lock keeps the worker from missing the wake-up between its test
        // of stop_ and its wait.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // The last chance of a choice still pending; nothing else is written at the end.
    std::vector<IniValue> values;
    // After the join no other thread touches pending_, so it is read without the lock.
    for (const Pending& pending : pending_) values.push_back(pending.value);
    try {
        file_.WriteValues(values);
    } catch (const std::exception&) {
        // Told while running; the program ends all the same.
    }
}

// Call with mutex_ held. The iterator is good only until the lock is released, since the worker
// may erase entries then.
std::vector<UserSettingsFile::Pending>::iterator UserSettingsFile::Find(const QString& section, const QString& key) {
    return std::find_if(pending_.begin(), pending_.end(),
                        [&](const Pending& pending) { return SameKey(pending.value, section, key); });
}

std::optional<QString> UserSettingsFile::PendingValue(const QString& section, const QString& key) const {
    const std::lock_guard lock(mutex_);
    for (const Pending& pending : pending_)
        if (SameKey(pending.value, section, key)) return pending.value.value;
    return std::nullopt;
}

QString UserSettingsFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    // A pending value goes through AsRead so that it reads the same before and after it reaches
    // the file.
    if (const std::optional<QString> value = PendingValue(section, key)) return IniFile::AsRead(*value);
    return file_.ReadString(section, key, def);
}

int UserSettingsFile::ReadInteger(const QString& section, const QString& key, int def) const {
    // Pending text that is not a whole number gives the default.
    if (const std::optional<QString> value = PendingValue(section, key))
        return IniFile::WholeNumberOf(IniFile::AsRead(*value)).value_or(def);
    return file_.ReadInteger(section, key, def);
}

bool UserSettingsFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // Any number but 0 counts as true, so a stored 2 does too.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void UserSettingsFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void UserSettingsFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void UserSettingsFile::WriteDateTime(const QString& section, const QString& key, const QDateTime& value) {
    WriteString(section, key, FormatLocaleDateTime(value, QLocale()));
}

void UserSettingsFile::Store(int kind, const std::function<void()>& write) {
    // The former kind is put back afterwards, so a Store inside another leaves the outer one's
    // later choices with their own kind.
    const int outer = std::exchange(kind_, kind);
    write();
    kind_ = outer;
}

void UserSettingsFile::WriteString(const QString& section, const QString& key, const QString& value) {
    std::unique_lock lock(mutex_);
    auto pending = Find(section, key);
    if (pending == pending_.end()) {
        // Only this thread adds choices, so without one pending the file is
        // what holds the key.
        lock.unlock();
        if (file_.StoredValue(section, key) == value) return;
        lock.lock();
        pending = pending_.insert(pending_.end(), Pending{{section, key, value}, kind_});
    } else {
        // Repeating the pending value keeps its told and tried marks. A different value starts
        // with both cleared, so its failure is named anew and WaitForWrites() waits for it.
        if (pending->value.value == value) return;
        *pending = Pending{{section, key, value}, kind_};
    }
    // A place that refuses the file at once is told at once, without waiting
    // for the worker; the choice stays pending for the retries.
    QString why;
    // The check goes to the file system, so it runs unlocked; the worker may change pending_
    // meanwhile, which is why the entry is looked up again below.
    lock.unlock();
    const bool placeTakesIt = CanReplaceFileAtomically(file_.FileName(), &why);
    lock.lock();
    if (placeTakesIt) {
        Schedule(Clock::now() + pace_.gather);
        return;
    }
    pending = Find(section, key);
    // Written meanwhile after all, or already replaced by a later choice.
    if (pending == pending_.end() || pending->value.value != value) return;
    // Marked before the lock is released, so that a failing try of the worker doesn't name this
    // choice a second time.
    pending->told = true;
    Schedule(Clock::now() + retry_);
    // Released before the signal: a slot that reads a setting or calls HasUnsavedValues() locks
    // the same mutex, which is not recursive.
    lock.unlock();
    Watch();
    emit NotSaved(IniWriteError(file_.FileName(), why).Description(), {kind_});
}

bool UserSettingsFile::HasUnsavedValues() const {
    const std::lock_guard lock(mutex_);
    return !pending_.empty();
}

void UserSettingsFile::Schedule(Clock::time_point when) {
    // A planned write only ever moves forward. With a gather time of 100 ms, a second choice 60 ms
    // after the first asks for 160 ms but goes out at 100 ms, so a stream of choices can't put the
    // write off; a retry seconds away is brought forward.
    if (scheduled_ && due_ <= when) return;
    scheduled_ = true;
    due_ = when;
    wake_.notify_one();
}

bool UserSettingsFile::AllTried() const {
    // writing_ counts as well, because an entry from an earlier failed try stays marked as tried
    // while it is being written again.
    return !writing_ && std::all_of(pending_.begin(), pending_.end(), [](const Pending& p) { return p.tried; });
}

bool UserSettingsFile::WaitForWrites(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    // True means tried, not saved: choices that have already failed cause no new write here.
    // HasUnsavedValues() tells whether they reached the file.
    if (!AllTried()) Schedule(Clock::now());
    return settled_.wait_for(lock, bound, [this] { return AllTried(); });
}

void UserSettingsFile::Work() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!scheduled_) {
            // Both waits go back to the loop head, so stop_, scheduled_ and due_ are tested afresh
            // after each wake-up, spurious or not.
            wake_.wait(lock);
            continue;
        }
        if (Clock::now() < due_) {
            wake_.wait_until(lock, due_);
            continue;
        }
        // Cleared before the write, so that a choice arriving during it can schedule the next one.
        scheduled_ = false;
        std::vector<IniValue> values;
        for (const Pending& pending : pending_) values.push_back(pending.value);
        if (values.empty()) continue;
        writing_ = true;
        lock.unlock();
        QString failure;
        // An exception leaving the thread function would end the program, so failures become text
        // for NotSaved.
        try {
            file_.WriteValues(values);
        } catch (const IniWriteError& error) {
            failure = error.Description();
        } catch (const std::exception& error) {
            failure = IniWriteError(file_.FileName(), QString::fromLocal8Bit(error.what())).Description();
        }
        lock.lock();
        writing_ = false;
        lastTryEnd_ = Clock::now();
        // A choice changed during the write is still to be written.
        const auto written = [&](const Pending& pending) {
            // The value is compared too. If ColorMode went out as 1 and became 2 during the write,
            // the entry no longer matches; it stays pending and is written after the gather time.
            return std::any_of(values.begin(), values.end(), [&](const IniValue& value) {
                return SameKey(value, pending.value.section, pending.value.key) && value.value == pending.value.value;
            });
        };
        QList<int> kinds;
        if (failure.isEmpty()) {
            std::erase_if(pending_, written);
            retry_ = pace_.firstRetry;
            if (!pending_.empty()) Schedule(lastTryEnd_ + pace_.gather);
        } else {
            for (Pending& pending : pending_) {
                if (!written(pending)) continue;
                pending.tried = true;
                // The exchange marks the choice as told and lets its kind through only the first
                // time; several choices of one kind add it once.
                if (!std::exchange(pending.told, true) && !kinds.contains(pending.kind)) kinds.append(pending.kind);
            }
            Schedule(lastTryEnd_ + retry_);
            // With the default pace the delays are 250, 500, 1000, 2000 and then 4000 ms, until a
            // success resets them.
            retry_ = std::min(retry_ * 2, pace_.lastRetry);
        }
        settled_.notify_all();
        // Queued, so the signals are emitted on the owning thread; the texts are captured by value
        // because this loop goes on meanwhile.
        QMetaObject::invokeMethod(
            this, [this, failure, kinds] { Told(failure, kinds); }, Qt::QueuedConnection);
    }
}

void UserSettingsFile::Told(const QString& failure, const QList<int>& kinds) {
    if (!failure.isEmpty()) {
        Watch();
        emit NotSaved(failure, kinds);
        return;
    }
    // A choice made since the write keeps AllSaved back until it is saved as well.
    if (HasUnsavedValues()) return;
    if (watcher_) {
        delete watcher_;
        watcher_ = nullptr;
    }
    emit AllSaved();
}

// Watches the folder (or, while it is missing, the nearest folder above it)
// and the file, so that a place that takes the file again is tried at once.
void UserSettingsFile::Watch() {
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &UserSettingsFile::PlaceChanged);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &UserSettingsFile::PlaceChanged);
    }
    const QStringList watched = watcher_->files() + watcher_->directories();
    // The paths are set up anew at each failure, since the folder may have appeared or vanished
    // since the last one.
    if (!watched.isEmpty()) watcher_->removePaths(watched);
    // Climbs until a folder exists: with /a/b/c missing it takes /a/b. The root is its own parent,
    // which ends the loop.
    QString folder = QFileInfo(FileName()).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).path() != folder) folder = QFileInfo(folder).path();
    watcher_->addPath(folder);
    if (QFileInfo::exists(FileName())) watcher_->addPath(FileName());
}

void UserSettingsFile::PlaceChanged() {
    const std::lock_guard lock(mutex_);
    // A change during a write may be the write's own; if that write fails, Work() plans a retry
    // anyway.
    if (pending_.empty() || writing_ || Clock::now() - lastTryEnd_ < kOwnChangeEcho) return;
    // The short delay lets a burst of changes lead to one try; a retry due sooner keeps its time.
    Schedule(Clock::now() + pace_.gather);
}
