/*
 * Runs the built program from a copy in a temporary folder, on a virtual screen with a simulated
 * display, and reads back what it sent. The constructor lays out the folders and the first light;
 * Start() brings up the desktop and then the program, whose environment comes from that desktop,
 * so variables have to be set before it. The light can be changed at any time by rewriting the
 * simulation file. For the checks, the traffic log is parsed into entries, a tracker joins these
 * into sensor readings, and each matrix write is paired with the readings that came before it.
 */
#include "WholeProgram.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>
#include <csignal>
#include <stdexcept>
#include <utility>

#include "IniFile.h"
#include "TestDesktop.h"

namespace {

// Another build's programs may stand in (LTK_WHOLE_PROGRAM_BIN), to record
// what they do for a comparison.
const QString kBinDir = qEnvironmentVariable("LTK_WHOLE_PROGRAM_BIN", QStringLiteral(LTK_BIN_DIR));
const char* const kShipped[] = {"LumenToneKeeperProject1", "libDDCHelper.so", "Language.ini", "ltkctl"};

// Recurses into subfolders. A source that does not exist gives an empty target folder and no
// error.
void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            CopyFolder(entry.filePath(), to + "/" + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + "/" + entry.fileName());
    }
}

// QSaveFile writes a temporary file and renames it on commit, so a program that reads the file
// meanwhile finds the old or the new content, not a half-written one.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
    file.write(bytes);
    if (!file.commit()) throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

bool TrafficEntry::IsSensorQuery() const {
    // For example 01 FE 0C 00 02 00 is the red query: the last byte is the channel, here 0.
    return op == u"DDCCIWrite" && bytes.size() == 6 && bytes[0] == 0x01 && bytes[1] == 0xFE && bytes[2] == 0x0C;
}
int TrafficEntry::QueryChannel() const { return bytes.size() == 6 ? bytes[5] : -1; }
bool TrafficEntry::IsSensorReply() const {
    return op == u"DDCCIRead" && ok && bytes.size() >= 9 && bytes[4] == 0xFE && bytes[5] == 0x0C;
}
int TrafficEntry::ReplyChannel() const { return bytes.size() >= 9 ? bytes[6] : -1; }
// The low byte comes first: 9C 05 is 156 + 256 * 5 = 1436. The size is not checked here, so ask
// IsSensorReply() first.
int TrafficEntry::ReplyCount() const {
    const int count = bytes[7] + 256 * bytes[8];
    return count == 0 ? 1 : count;
}
bool TrafficEntry::IsMatrixWrite() const {
    return op == u"DDCCIWrite" && bytes.size() == 23 && bytes[0] == 0x03 && bytes[1] == 0xFE && bytes[2] == 0x08;
}

std::vector<TrafficEntry> ReadTrafficLog(const QString& path) {
    // The bytes in brackets are optional; the word after the arrow is the result, where 0 means
    // success.
    static const QRegularExpression line(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (\w+) handle=\S+(?: \[([^\]]*)\])? -> (\S+))"));
    std::vector<TrafficEntry> entries;
    // The rotated file holds the older entries, so it is read first to keep the list in time
    // order. One that cannot be opened is skipped.
    for (const QString& name : {path + ".1", path}) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const auto m = line.match(QString::fromUtf8(raw));
            if (!m.hasMatch()) continue;
            TrafficEntry e;
            // The text carries no zone and is taken as local time, which makes the result
            // comparable with currentMSecsSinceEpoch().
            e.ms = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toMSecsSinceEpoch();
            e.op = m.captured(2);
            for (const QString& b : m.captured(3).split(u' ', Qt::SkipEmptyParts)) {
                bool ok = false;
                const uint v = b.toUInt(&ok, 16);
                if (ok) e.bytes.push_back(uint8_t(v));
            }
            e.ok = m.captured(4) == u"0";
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

namespace {

// Walks the sensor traffic reading by reading. A transfer failed when its
// read failed twice (the read and its one retry); a reading is given up at
// its sixth failed transfer (five retries), or when a red query follows the
// red reply of the reading in progress.
class ReadingTracker {
public:
    // Returns true when `e` completed a reading, stored in *done.
    bool Take(const TrafficEntry& e, SensorRead* done) {
        if (e.IsSensorQuery()) {
            failedReadsInRow_ = 0;
            if (e.QueryChannel() == 0) {
                // Once red has been answered, another red query means the program began again.
                // GiveUp() clears started_, so this same query then opens the next reading.
                if (next_ > 0) GiveUp();
                // A red query repeated before its reply is a retry: the reading keeps its first
                // start time and its count of failures.
                if (!started_) current_ = SensorRead{e.ms, 0, {}};
                started_ = true;
            }
            return false;
        }
        if (e.op == u"DDCCIRead" && !e.ok && started_) {
            // Two failed reads with no query or accepted reply between them make one failed
            // transfer, so twelve such reads in pairs end the reading.
            if (++failedReadsInRow_ == 2) {
                failedReadsInRow_ = 0;
                if (++failedTransfers_ == kTransfersPerReading) GiveUp();
            }
            return false;
        }
        // Replies count just in channel order: one for channel 2 while channel 1 is due is ignored
        // and leaves the state as it was.
        if (!e.IsSensorReply() || !started_ || e.ReplyChannel() != next_) return false;
        failedReadsInRow_ = 0;
        current_.counts[size_t(next_)] = e.ReplyCount();
        if (++next_ < 4) return false;
        current_.lastMs = e.ms;
        *done = current_;
        Reset();
        return true;
    }
    // True once since the last call when a reading was given up.
    bool TakeAbandoned() { return std::exchange(abandoned_, false); }

private:
    static constexpr int kTransfersPerReading = 6;  // the first try and five retries

    void GiveUp() {
        abandoned_ = true;
        Reset();
    }
    void Reset() {
        next_ = 0;
        failedTransfers_ = 0;
        failedReadsInRow_ = 0;
        started_ = false;
    }

    SensorRead current_;
    // The channel whose reply is due, 0 to 3; 0 also means that red is still unanswered.
    int next_ = 0;
    // Summed over all four channels of a reading; a good reply does not clear it.
    int failedTransfers_ = 0;
    int failedReadsInRow_ = 0;
    bool started_ = false;
    bool abandoned_ = false;
};

}  // namespace

// Readings that were given up, or were still unfinished when the log ends, leave no entry.
std::vector<SensorRead> SensorReads(const std::vector<TrafficEntry>& log) {
    std::vector<SensorRead> reads;
    ReadingTracker tracker;
    SensorRead done;
    for (const TrafficEntry& e : log)
        if (tracker.Take(e, &done)) reads.push_back(done);
    return reads;
}

// Pairs each matrix with the last finished turn before it in the log. A turn is one reading in
// normal light and the average of five in low light.
std::vector<MatrixWrite> MatrixWrites(const std::vector<TrafficEntry>& log) {
    constexpr int kLowLightWhite = 10;
    constexpr size_t kLowLightReads = 5;
    std::vector<MatrixWrite> writes;
    ReadingTracker tracker;
    std::vector<Light> turn;  // the readings of the turn in progress
    std::size_t turnNeeds = 1;
    Light lastTurn{};
    bool lastTurnSound = false;
    SensorRead done;
    for (const TrafficEntry& e : log) {
        if (tracker.Take(e, &done)) {
            // The first reading fixes the length of the turn: a white count of 9 asks for five
            // readings, 10 for one, whatever the later ones show.
            if (turn.empty()) turnNeeds = done.counts[3] < kLowLightWhite ? kLowLightReads : 1;
            turn.push_back(done.counts);
            if (turn.size() == turnNeeds) {
                Light sum{};
                for (const Light& r : turn)
                    for (size_t c = 0; c < 4; ++c) sum[c] += r[c];
                // Whole-number division drops the fraction: red counts 3, 4, 3, 4, 4 add up to 18
                // and give 3.
                for (size_t c = 0; c < 4; ++c) lastTurn[c] = sum[c] / int(turn.size());
                lastTurnSound = true;
                turn.clear();
            }
        }
        // A reading given up also discards the readings gathered for its turn. Matrices count as
        // unsound from here until a full turn is complete again.
        if (tracker.TakeAbandoned()) {
            lastTurnSound = false;
            turn.clear();
        }
        if (e.IsMatrixWrite()) {
            const bool repeats = !writes.empty() && writes.back().bytes == e.bytes;
            // A matrix in the middle of a low-light turn is not marked as following a complete
            // reading, since turn still holds readings. The first matrix in the log is never a
            // repeat.
            writes.push_back({e.ms, e.bytes, lastTurn, lastTurnSound && turn.empty(), repeats});
        }
    }
    return writes;
}

// Asks the ltkctl tool for the gains instead of computing them here. White goes last, after the
// fixed 200: the light 1000 1000 1000 800 becomes "gains --bytes 1000 1000 1000 200 800". Without
// output the result is empty and equals no matrix write.
std::vector<uint8_t> ExpectedMatrix(const Light& light) {
    QProcess ltkctl;
    QStringList args{"gains", "--bytes"};
    for (int i = 0; i < 3; ++i) args << QString::number(light[size_t(i)]);
    args << "200" << QString::number(light[3]);
    ltkctl.start(kBinDir + "/ltkctl", args);
    ltkctl.waitForFinished(10000);
    std::vector<uint8_t> bytes;
    for (const QByteArray& b : ltkctl.readAllStandardOutput().simplified().split(' ')) {
        bool ok = false;
        const uint v = b.toUInt(&ok, 16);
        if (ok) bytes.push_back(uint8_t(v));
    }
    return bytes;
}

WholeProgram::WholeProgram(const QByteArray& userSettings) {
    if (!root_.isValid()) throw std::runtime_error("no temporary folder");
    programFolder_ = root_.filePath("program");
    QDir().mkpath(programFolder_);
    for (const char* name : kShipped) QFile::copy(kBinDir + "/" + name, programFolder_ + "/" + name);
    QFile::setPermissions(programFolder_ + "/LumenToneKeeperProject1",
                          QFile::permissions(kBinDir + "/LumenToneKeeperProject1"));
    CopyFolder(kBinDir + "/Help", programFolder_ + "/Help");
    home_ = TestDesktop::MakeHome(root_.path());
    settingsFolder_ = home_ + "/.config/lumen-tone-keeper";
    QDir().mkpath(settingsFolder_);
    // A null array leaves the program without a settings file, while an empty but non-null one
    // creates an empty file.
    if (!userSettings.isNull()) WriteFile(SettingsPath(), userSettings);
    simulation_ = root_.filePath("display.sim");
    stallLog_ = root_.filePath("stall.txt");
    SetDisplay({1436, 1249, 677, 254});
}

WholeProgram::~WholeProgram() { Stop(); }

// The fault text follows the Sensor line directly, so its keys belong to [Display0] unless it
// opens a section of its own.
void WholeProgram::SetDisplay(const Light& light, const QByteArray& faults) {
    WriteFile(simulation_, "[Display0]\nMonitorName=Velk VX27\nManufacturer=VLK\nProductCode=2701\n"
                           "SerialNumber=SN0001\nSensor=" +
                               QByteArray::number(light[0]) + ' ' + QByteArray::number(light[1]) + ' ' +
                               QByteArray::number(light[2]) + ' ' + QByteArray::number(light[3]) + '\n' + faults);
}

void WholeProgram::Start() {
    TestDesktopOptions options;
    options.folder = root_.path();
    options.screen = "640x480x24";
    desktop_ = std::make_unique<TestDesktop>(options);
    if (!desktop_->Ready()) throw std::runtime_error("no Xvfb for the test desktop");
    desktop_->SetVariable("DDCHELPER_SIMULATION", simulation_);
    desktop_->SetVariable("LTK_EVENT_STALL_LOG", stallLog_);
    for (const auto& [name, value] : variables_) desktop_->SetVariable(name, value);
    if (sessionBus_ && !desktop_->StartSessionBus()) throw std::runtime_error("no session bus for the test desktop");
    // Taken after the variables and the session bus are set up, because the process gets a copy
    // and later changes would not reach it.
    process_.setProcessEnvironment(desktop_->Environment());
    process_.setWorkingDirectory(root_.path());
    process_.setStandardOutputFile(root_.filePath("program.out"));
    // Both streams share one file; Append keeps the opening for errors from truncating it.
    process_.setStandardErrorFile(root_.filePath("program.out"), QIODevice::Append);
    process_.start(programFolder_ + "/LumenToneKeeperProject1", {});
    if (!process_.waitForStarted(10000)) throw std::runtime_error("the program did not start");
}

// Needs the desktop, so call it between Start() and Stop().
QByteArray WholeProgram::Ltkctl(const QStringList& arguments) const {
    QProcess ltkctl;
    ltkctl.setProcessEnvironment(desktop_->Environment());
    ltkctl.start(programFolder_ + "/ltkctl", arguments);
    ltkctl.waitForFinished(20000);
    return ltkctl.readAllStandardOutput();
}

bool WholeProgram::Running() const {
    // QProcess learns of the end through its event loop; ask the kernel.
    const qint64 pid = process_.processId();
    if (pid <= 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // The command name stands in parentheses and may itself contain spaces or a parenthesis, so
    // the state letter is found from the last one: in "4242 (name) S 1" it is the S. An ended
    // process that has not been reaped still has this file, with state Z.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

qint64 WholeProgram::Pid() const { return process_.processId(); }

// Asks the program to end, and kills it if it is still there after five seconds. The desktop goes
// last so that the program keeps its screen while it shuts down. Calling this again does no harm,
// and the destructor relies on that.
void WholeProgram::Stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    desktop_.reset();
}

// Reads the state file afresh on each call; a missing key gives an empty string, which toInt()
// turns into 0.
QString WholeProgram::StateValue(const QString& key) const {
    return IniFile(simulation_ + ".state").ReadString("Display0", key, {});
}

std::vector<int> WholeProgram::StallsPerSecond() const {
    std::vector<int> stalls;
    QFile file(stallLog_);
    if (!file.open(QIODevice::ReadOnly)) return stalls;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The middle one of three fields is the number kept; lines of another shape, such as the
        // empty piece after the last newline, are passed over.
        if (fields.size() == 3) stalls.push_back(fields[1].toInt());
    }
    return stalls;
}

// Takes the number from a line such as "VmRSS: 51234 kB", here 51234. The result is -1 when the
// process is gone or has no such line, so check Running() before comparing sizes.
qint64 WholeProgram::RssKib() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Keeps just the ends of both files, 2000 and 1500 bytes, so that a failure message stays
// readable.
std::string WholeProgram::Diagnostics() const {
    QFile out(root_.filePath("program.out"));
    QFile log(LogPath());
    const QByteArray output = out.open(QIODevice::ReadOnly) ? out.readAll().right(2000) : "<no output file>";
    const QByteArray traffic = log.open(QIODevice::ReadOnly) ? log.readAll().right(1500) : "<no log>";
    return std::string(Running() ? "running" : "not running") + "\n--- output:\n" + output.toStdString() +
           "\n--- log:\n" + traffic.toStdString();
}
