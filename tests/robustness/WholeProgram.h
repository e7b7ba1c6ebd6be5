#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TestDesktop;

using Light = std::array<int, 4>;  // sensor counts R G B W

// One line of the helper library's log (IIC_Log.txt).
struct TrafficEntry {
    qint64 ms = 0;  // local time of the line, milliseconds since the epoch
    QString op;
    std::vector<uint8_t> bytes;
    bool ok = false;

    bool IsSensorQuery() const;
    int QueryChannel() const;  // of a sensor query
    bool IsSensorReply() const;
    int ReplyChannel() const;
    int ReplyCount() const;  // bytes 7 (low) and 8 (high); 0 reads as 1
    bool IsMatrixWrite() const;
};

// The log as the library wrote it, the rotated part (path.1) first.
std::vector<TrafficEntry> ReadTrafficLog(const QString& path);

// One complete sensor reading as the display answered it: the four channels
// in order, each from its successful reply.
struct SensorRead {
    qint64 firstMs = 0;  // the red query
    qint64 lastMs = 0;   // the white reply
    Light counts{};
};
std::vector<SensorRead> SensorReads(const std::vector<TrafficEntry>& log);

// Every matrix the display received, with the turn's reading it must come
// from: the last complete reading before it, or in low light (white below
// 10) the truncated mean of that turn's five readings. afterCompleteReading
// is false when a reading was abandoned (its retries ran out) between the
// turn's reading and the matrix. repeatsLastMatrix: the same bytes as the
// matrix before it (sent again to a display that came back).
struct MatrixWrite {
    qint64 ms = 0;
    std::vector<uint8_t> bytes;  // the whole 23-byte message
    Light reading{};
    bool afterCompleteReading = false;
    bool repeatsLastMatrix = false;
};
std::vector<MatrixWrite> MatrixWrites(const std::vector<TrafficEntry>& log);

// The message `ltkctl gains --bytes` prints for these counts, with the
// white level of the diagnostics page (200), as bytes.
std::vector<uint8_t> ExpectedMatrix(const Light& light);

// The real tray program on the simulated display, on a test desktop of its
// own (tests/support's TestDesktop: private Xvfb, fresh HOME and XDG
// folders): the shipped files copied into a program folder of its own (so the
// log is this run's), and UserSettings.ini as given.
class WholeProgram {
public:
    explicit WholeProgram(const QByteArray& userSettings = "[CurrentUserSettings]\nColorMode=0\nAutoStartEnabled=0\n");
    ~WholeProgram();
    WholeProgram(const WholeProgram&) = delete;
    WholeProgram& operator=(const WholeProgram&) = delete;

    // The display with this light and these fault lines ("BadChecksum=1\n").
    void SetDisplay(const Light& light, const QByteArray& faults = {});
    // Before Start: a session bus on its desktop (for ltkctl), and variables
    // of its environment.
    void UseSessionBus() { sessionBus_ = true; }
    void SetVariable(const QString& name, const QString& value) { variables_.emplace_back(name, value); }
    void Start();
    // ltkctl of the program's folder, on its desktop; its standard output.
    QByteArray Ltkctl(const QStringList& arguments) const;
    bool Running() const;
    void Stop();  // SIGTERM, then SIGKILL
    qint64 Pid() const;

    QString LogPath() const { return home_ + "/.local/state/lumen-tone-keeper/IIC_Log.txt"; }
    QString SettingsPath() const { return settingsFolder_ + "/UserSettings.ini"; }
    QString StateValue(const QString& key) const;  // of [Display0] in the state file
    int MatrixWriteCount() const { return StateValue("MatrixWrites").toInt(); }
    // Longest stall in each second so far (LTK_EVENT_STALL_LOG lines).
    std::vector<int> StallsPerSecond() const;
    qint64 RssKib() const;  // VmRSS
    // For a failure message: whether it runs, its output, the log's last lines.
    std::string Diagnostics() const;

private:
    QTemporaryDir root_;
    QString programFolder_;
    QString home_;
    QString settingsFolder_;
    QString simulation_;
    QString stallLog_;
    std::unique_ptr<TestDesktop> desktop_;
    QProcess process_;
    bool sessionBus_ = false;
    std::vector<std::pair<QString, QString>> variables_;
};
