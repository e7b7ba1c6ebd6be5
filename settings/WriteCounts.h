#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Who a display's write counts belong to: its EDID identity, and where it is
// connected only when its EDID has no serial number to tell it by (so a
// display moved to another port keeps its counts).
struct WriteCountKey {
    QString manufacturer;
    QString productCode;
    QString serialNumber;
    QString where;
    bool operator==(const WriteCountKey&) const = default;
};

// The writes sent to one display: matrices and brightness values, today and
// in all (today's among them).
struct WriteCounts {
    uint64_t matrixToday = 0;
    uint64_t brightnessToday = 0;
    uint64_t matrixInAll = 0;
    uint64_t brightnessInAll = 0;
    // Both kinds wear the same memory: what the daily budget counts.
    uint64_t Today() const { return matrixToday + brightnessToday; }
    bool operator==(const WriteCounts&) const = default;
};

// One display's counts with the local day its today's counts are of.
struct DisplayWriteCounts {
    WriteCountKey key;
    QDate day;
    WriteCounts counts;
    bool operator==(const DisplayWriteCounts&) const = default;
};

// The state file's text: one "[Display]" section per display, the identity
// percent-encoded (any text survives), the day as YYYY-MM-DD.
QByteArray FormatWriteCounts(const std::vector<DisplayWriteCounts>& displays);
// Reads what FormatWriteCounts wrote. A section that does not read whole (a
// count missing or not a number, today's above the total, no valid day) is
// left out, and so is a second one of the same display: its display starts
// at zero. Anything else in the text is passed over.
std::vector<DisplayWriteCounts> ParseWriteCounts(QByteArrayView text);

// The write counts of every display kept, in the user's state folder,
// across restarts. A missing or damaged file starts the counts at zero, and
// a file that cannot be written never stops anything: the counts go on in
// memory and are tried again at the next save. Saves are coalesced, at most
// one per SaveInterval (the owner asks SaveDueIn when to call SaveIfDue)
// and one at the end (Save, or the destructor), and each replaces the file
// whole, so a kill leaves the old file or the new one. Today's counts start
// again at local midnight. Safe to use from several threads.
class WriteCountStore {
public:
    struct Clock {
        std::function<QDate()> today;  // the local date
        std::function<std::chrono::steady_clock::time_point()> now;
    };
    static Clock SystemClock();
    static constexpr std::chrono::seconds SaveInterval{60};
    static inline const QString FileName = QStringLiteral("WriteCounts.ini");
    // StateFolder() + "/" + FileName.
    static QString DefaultPath();

    // Reads the file at `path` (and removes what killed writers left beside it).
    explicit WriteCountStore(QString path = DefaultPath(), Clock clock = SystemClock());
    // Saves the counts not yet saved.
    ~WriteCountStore();
    WriteCountStore(const WriteCountStore&) = delete;
    WriteCountStore& operator=(const WriteCountStore&) = delete;

    void CountMatrixWrite(const WriteCountKey& display);
    void CountBrightnessWrite(const WriteCountKey& display);
    // Zero for a display never counted.
    WriteCounts CountsOf(const WriteCountKey& display) const;

    // How long from now until SaveIfDue will write; nullopt when every count
    // is saved.
    std::optional<std::chrono::milliseconds> SaveDueIn() const;
    // Saves when counts wait and the last save (or the start) is a whole
    // SaveInterval ago. True when it wrote the file.
    bool SaveIfDue();
    // Saves at once (creating the folder when it is missing); true when it
    // wrote the file.
    bool Save();

private:
    enum class Kind { Matrix, Brightness };
    void Count(const WriteCountKey& display, Kind kind);
    DisplayWriteCounts* Find(const WriteCountKey& key);
    const DisplayWriteCounts* Find(const WriteCountKey& key) const;

    const QString path_;
    const Clock clock_;
    mutable std::mutex mutex_;  // guards what follows
    std::vector<DisplayWriteCounts> displays_;
    uint64_t changes_ = 0;  // counts made, ever
    uint64_t saved_ = 0;    // of them, in the file
    std::chrono::steady_clock::time_point lastSave_;
    std::mutex saving_;  // one save at a time; taken before mutex_
};
