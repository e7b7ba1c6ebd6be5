/*
 * Counts writes per display in memory and copies the counts to a small text file from time to
 * time. The store loads that file once, on construction; after that a count raises changes_, a
 * successful save notes in saved_ how far it got, and a gap between the two is what makes a save
 * due. Writing and reading the file share one table of key names. One mutex guards the counts and
 * a second one lines up whole saves, so counting goes on during a disk write.
 */
#include "WriteCounts.h"

#include <QFileInfo>
#include <algorithm>
#include <string_view>

#include "AtomicFile.h"
#include "IniScanner.h"
#include "Numbers.h"
#include "Text.h"
#include "UserSettings.h"
#include "XdgDirs.h"

namespace {

// Far above what any number of displays writes; a larger file is not ours.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

constexpr std::string_view kSection = "Display";
// The order matters: FormatWriteCounts and RecordOf go by position, 0 to 3 the identity, 4 the
// day, 5 to 8 the counts. A key added or moved here must be added or moved in both.
constexpr std::string_view kKeys[] = {
    "Manufacturer",      "ProductCode",           "SerialNumber", "Where",           "Day",
    "MatrixWritesToday", "BrightnessWritesToday", "MatrixWrites", "BrightnessWrites"};
constexpr size_t kKeyCount = std::size(kKeys);

// The key as it is kept: where the display is connected counts only when
// its serial number cannot tell it.
WriteCountKey Kept(WriteCountKey key) {
    if (!key.serialNumber.isEmpty()) key.where.clear();
    return key;
}

// Percent-encoding leaves no line break, "=" or "]" in the value, so no name can upset the file's
// lines: "DP 1" is written as "DP%201".
QByteArray Encoded(const QString& text) { return text.toUtf8().toPercentEncoding(); }

QString Decoded(std::string_view text) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(text.data(), qsizetype(text.size()))));
}

// One "[Display]" section's values, in kKeys' order; the first of a key
// given twice, as in the settings file.
struct Section {
    // Views into the text given to ParseWriteCounts, so a Section must not outlive that text.
    std::optional<std::string_view> values[kKeyCount];
};

std::optional<DisplayWriteCounts> RecordOf(const Section& section) {
    // Only an absent key drops the section here; an empty value passes, as a display without a
    // serial number needs.
    for (const auto& value : section.values)
        if (!value) return std::nullopt;
    DisplayWriteCounts record;
    // Passed through Kept again, so a section that gives both a serial number and a place still
    // matches the keys Count and CountsOf look up.
    record.key = Kept({Decoded(*section.values[0]), Decoded(*section.values[1]), Decoded(*section.values[2]),
                       Decoded(*section.values[3])});
    const std::string_view day = *section.values[4];
    record.day = QDate::fromString(QString::fromLatin1(day.data(), qsizetype(day.size())), Qt::ISODate);
    // Same order as kKeys from index 5 on: i = 2 reads "MatrixWrites" into matrixInAll.
    uint64_t* const counts[] = {&record.counts.matrixToday, &record.counts.brightnessToday, &record.counts.matrixInAll,
                                &record.counts.brightnessInAll};
    for (size_t i = 0; i < std::size(counts); ++i) {
        const std::optional<uint64_t> n = ltk::WholeNumber<uint64_t>(*section.values[5 + i]);
        if (!n) return std::nullopt;
        *counts[i] = *n;
    }
    if (!record.day.isValid() || record.counts.matrixToday > record.counts.matrixInAll ||
        record.counts.brightnessToday > record.counts.brightnessInAll)
        return std::nullopt;
    return record;
}

}  // namespace

QByteArray FormatWriteCounts(const std::vector<DisplayWriteCounts>& displays) {
    QByteArray text = "; The writes Lumen Tone Keeper sent to each display it keeps. Rewritten by the program.\n";
    for (const DisplayWriteCounts& d : displays) {
        const QByteArray values[kKeyCount] = {
            Encoded(d.key.manufacturer),
            Encoded(d.key.productCode),
            Encoded(d.key.serialNumber),
            Encoded(d.key.where),
            d.day.toString(Qt::ISODate).toLatin1(),
            QByteArray::number(qulonglong(d.counts.matrixToday)),
            QByteArray::number(qulonglong(d.counts.brightnessToday)),
            QByteArray::number(qulonglong(d.counts.matrixInAll)),
            QByteArray::number(qulonglong(d.counts.brightnessInAll)),
        };
        text += "\n[" + QByteArray(kSection.data(), qsizetype(kSection.size())) + "]\n";
        for (size_t i = 0; i < kKeyCount; ++i)
            text += QByteArray(kKeys[i].data(), qsizetype(kKeys[i].size())) + '=' + values[i] + '\n';
    }
    return text;
}

std::vector<DisplayWriteCounts> ParseWriteCounts(QByteArrayView text) {
    const std::string_view whole(text.data(), size_t(text.size()));
    std::vector<Section> sections;
    bool inDisplay = false;
    ltk::IniLineScanner scanner(whole, ltk::PrivateProfileRules);
    for (ltk::IniScannedLine line; scanner.Next(line);) {
        if (line.kind == ltk::IniScannedLine::Kind::Section) {
            // Any other section header turns this off, so keys under it are passed over even when
            // their names match.
            inDisplay = ltk::EqualNoCase(line.name.In(whole), kSection);
            if (inDisplay) sections.emplace_back();
        } else if (line.kind == ltk::IniScannedLine::Kind::Key && inDisplay) {
            const std::string_view name = line.name.In(whole);
            for (size_t i = 0; i < kKeyCount; ++i)
                if (ltk::EqualNoCase(name, kKeys[i]) && !sections.back().values[i])
                    sections.back().values[i] = line.value.In(whole);
        }
    }
    std::vector<DisplayWriteCounts> displays;
    for (const Section& section : sections) {
        std::optional<DisplayWriteCounts> record = RecordOf(section);
        if (!record) continue;
        // Checked after RecordOf, so a damaged section does not shut out a later whole one of the
        // same display.
        const bool known = std::any_of(displays.begin(), displays.end(),
                                       [&](const DisplayWriteCounts& d) { return d.key == record->key; });
        if (!known) displays.push_back(std::move(*record));
    }
    return displays;
}

WriteCountStore::Clock WriteCountStore::SystemClock() {
    return {[] { return QDate::currentDate(); }, [] { return std::chrono::steady_clock::now(); }};
}

QString WriteCountStore::DefaultPath() { return StateFolder() + u'/' + FileName; }

// lastSave_ reads the member clock_, since the parameter has been moved from; this needs clock_
// declared before lastSave_ in the class. Starting at now puts the first save a full SaveInterval
// after the start.
WriteCountStore::WriteCountStore(QString path, Clock clock)
    : path_(std::move(path)), clock_(std::move(clock)), lastSave_(clock_.now()) {
    RemoveStaleTemporaryFiles(path_);
    const FileReadResult file = ReadSmallFile(path_, kMaxFileBytes);
    if (file.status == FileReadStatus::Ok) displays_ = ParseWriteCounts(file.bytes);
}

WriteCountStore::~WriteCountStore() {
    // Tests only whether a wait is given, not how long it is, so counts are saved here even when
    // their interval has not passed.
    if (SaveDueIn()) Save();
}

// Call with mutex_ held and a key that went through Kept. The pointer goes into displays_ and is
// good only until the vector grows or the lock is released.
DisplayWriteCounts* WriteCountStore::Find(const WriteCountKey& key) {
    const auto found =
        std::find_if(displays_.begin(), displays_.end(), [&](const DisplayWriteCounts& d) { return d.key == key; });
    return found == displays_.end() ? nullptr : &*found;
}

const DisplayWriteCounts* WriteCountStore::Find(const WriteCountKey& key) const {
    return const_cast<WriteCountStore*>(this)->Find(key);
}

void WriteCountStore::Count(const WriteCountKey& display, Kind kind) {
    const WriteCountKey key = Kept(display);
    const QDate today = clock_.today();
    const std::lock_guard lock(mutex_);
    DisplayWriteCounts* d = Find(key);
    if (!d) d = &displays_.emplace_back(DisplayWriteCounts{key, today, {}});
    // Any other day starts today's counts again, an earlier one too, as when the clock is set
    // back. With 4 today and 10 in all from yesterday, a matrix write gives 1 and 11.
    if (d->day != today) {
        d->day = today;
        d->counts.matrixToday = d->counts.brightnessToday = 0;
    }
    if (kind == Kind::Matrix) {
        ++d->counts.matrixToday;
        ++d->counts.matrixInAll;
    } else {
        ++d->counts.brightnessToday;
        ++d->counts.brightnessInAll;
    }
    ++changes_;
}

void WriteCountStore::CountMatrixWrite(const WriteCountKey& display) { Count(display, Kind::Matrix); }

void WriteCountStore::CountBrightnessWrite(const WriteCountKey& display) { Count(display, Kind::Brightness); }

WriteCounts WriteCountStore::CountsOf(const WriteCountKey& display) const {
    const WriteCountKey key = Kept(display);
    const QDate today = clock_.today();
    const std::lock_guard lock(mutex_);
    const DisplayWriteCounts* d = Find(key);
    if (!d) return {};
    WriteCounts counts = d->counts;
    // Clears the copy only: the stored record keeps its old day until the next Count, so reading
    // never makes a save due.
    if (d->day != today) counts.matrixToday = counts.brightnessToday = 0;
    return counts;
}

std::optional<std::chrono::milliseconds> WriteCountStore::SaveDueIn() const {
    const auto now = clock_.now();
    const std::lock_guard lock(mutex_);
    if (saved_ == changes_) return std::nullopt;
    const auto due = lastSave_ + SaveInterval;
    // Rounded up, so a timer set to this wait does not fire early: 0.4 ms left gives 1 ms, not the
    // 0 that SaveIfDue takes as due.
    return due > now ? std::chrono::ceil<std::chrono::milliseconds>(due - now) : std::chrono::milliseconds(0);
}

bool WriteCountStore::SaveIfDue() {
    const std::optional<std::chrono::milliseconds> dueIn = SaveDueIn();
    return dueIn && dueIn->count() == 0 && Save();
}

bool WriteCountStore::Save() {
    // Held through the file write, so a slower save with older counts cannot replace the file of a
    // newer one.
    const std::lock_guard saving(saving_);
    std::vector<DisplayWriteCounts> displays;
    uint64_t changes = 0;
    {
        const std::lock_guard lock(mutex_);
        // The counts and their change number are copied under one lock, so the number tells
        // exactly which counts the file will hold.
        displays = displays_;
        changes = changes_;
        lastSave_ = clock_.now();  // a failed save is tried again no sooner either
    }
    MakePrivateFolders(QFileInfo(path_).path());
    if (!ReplaceFileAtomically(path_, FormatWriteCounts(displays), 0600)) return false;
    const std::lock_guard lock(mutex_);
    // The copied number, not changes_: if the copy was made at 7 and two writes were counted
    // meanwhile, 9 against 7 keeps the next save due. After a failed write saved_ stays as it was,
    // with the same effect.
    saved_ = changes;
    return true;
}
