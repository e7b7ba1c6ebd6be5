#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "IniFile.h"

class QFileSystemWatcher;

// How soon UserSettingsFile writes.
struct SettingsWritePace {
    // From a choice to its write: the time for further choices to join it.
    std::chrono::milliseconds gather{100};
    // Between tries of choices that could not be saved: the first, then
    // doubled up to the last. A change of the folder or the file seen by the
    // watcher brings the next try forward.
    std::chrono::milliseconds firstRetry{250};
    std::chrono::milliseconds lastRetry{4000};
};

// UserSettings.ini as the program writes it while it runs. A choice is in
// force at once (every read sees it) and is saved by a thread of its own, so
// the interface never waits for the disk; choices that come quickly go out
// in one write, the last value of a key winning, and a value the file (or a
// choice still pending) holds already writes nothing. A choice that cannot
// be saved stays pending and is saved as soon as the place takes it again,
// at the latest when this object ends; nothing else is written at the end.
// All but the worker's own writing happens on the thread that made it.
class UserSettingsFile : public QObject {
    Q_OBJECT
public:
    explicit UserSettingsFile(QString path, SettingsWritePace pace = SettingsWritePace());
    ~UserSettingsFile() override;
    UserSettingsFile(const UserSettingsFile&) = delete;
    UserSettingsFile& operator=(const UserSettingsFile&) = delete;

    const QString& FileName() const { return file_.FileName(); }

    // As IniFile reads them, with the pending choices over the file.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // A choice; IniFile's text for each kind of value.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteDateTime(const QString& section, const QString& key, const QDateTime& value);

    // Runs `write`, whose choices NotSaved names by `kind` when they cannot
    // be saved.
    void Store(int kind, const std::function<void()>& write);

    // Whether a choice is not in the file yet.
    bool HasUnsavedValues() const;
    void RemoveStaleTemporaryFiles() const { file_.RemoveStaleTemporaryFiles(); }
    // Writes what is pending now and waits, at most `bound`, until each
    // pending choice has been tried; false when the bound ran out. The
    // outcome is told through the event loop, as always.
    bool WaitForWrites(std::chrono::milliseconds bound = std::chrono::seconds(5));

signals:
    // Choices could not be saved: `reason` is "Unable to write to <path>
    // (<why>)"; `kinds` holds the kind of each choice told for the first
    // time (none for a choice tried once more). Emitted inside the Write
    // call when the place refuses the file at once, else from the event loop.
    void NotSaved(const QString& reason, const QList<int>& kinds);
    // Every choice is in the file again after a failure was told, or after
    // choices were saved.
    void AllSaved();

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        IniValue value;
        int kind = 0;
        bool told = false;   // NotSaved named it
        bool tried = false;  // a write of this value was tried
    };
    std::vector<Pending>::iterator Find(const QString& section, const QString& key);
    std::optional<QString> PendingValue(const QString& section, const QString& key) const;
    // Under the lock: the worker writes at `when` at the latest.
    void Schedule(Clock::time_point when);
    bool AllTried() const;
    void Work();
    void Told(const QString& failure, const QList<int>& kinds);
    void Watch();
    void PlaceChanged();

    IniFile file_;
    const SettingsWritePace pace_;
    int kind_ = 0;  // of the choice being stored
    QFileSystemWatcher* watcher_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    std::vector<Pending> pending_;
    bool scheduled_ = false;
    Clock::time_point due_;
    bool writing_ = false;
    bool stop_ = false;
    std::chrono::milliseconds retry_;
    Clock::time_point lastTryEnd_;
    std::thread worker_;
};
