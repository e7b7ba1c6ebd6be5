// ltkctl status | mode | preset | brightness | show | neutral | transition |
// strength: the running tray program over the session bus; brightness and
// neutral reach the display directly when the program is not running.
#include <QCoreApplication>
#include <QDBusMessage>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "CommandWords.h"
#include "Commands.h"
#include "GainScale.h"
#include "GentleChangeLimits.h"
#include "KeeperBus.h"
#include "MonitorChannel.h"
#include "Numbers.h"
#include "OpenedMonitorLink.h"
#include "VendorCommands.h"

namespace {

constexpr int kPresetCount = 9;
constexpr int kBrightnessMax = 255;

int Fail(const char* command, const std::string& message, int status) {
    std::fprintf(stderr, "ltkctl %s: %s\n", command, message.c_str());
    return status;
}

std::optional<int> WholeNumberIn(const std::string& text, int low, int high) {
    const std::optional<int> value = ltk::WholeNumber<int>(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

// How long a program that owns its name but is still starting is waited
// for; LTK_START_WAIT_MS shortens it for tests.
constexpr int kStartWaitMs = 10000;

int StartWaitMs() {
    const char* text = std::getenv("LTK_START_WAIT_MS");
    const std::optional<int> ms = text ? ltk::WholeNumber<int>(text) : std::nullopt;
    return ms && *ms >= 0 ? *ms : kStartWaitMs;
}

// A Qt application for the bus calls of one command.
class BusClient {
public:
    BusClient() : application_(argc_, argv_) {}
    const RunningKeeper& Keeper() const { return keeper_; }
    // The running program, once it answers (see NotReached for the others).
    RunningKeeper::Answer Reach() const { return keeper_.WaitUntilAnswering(StartWaitMs()); }

private:
    int argc_ = 1;
    char name_[7] = "ltkctl";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_;
    RunningKeeper keeper_;
};

// Status 3 for a program that is not running, or that took its name and
// never answered (stuck in its start).
int NotReached(const char* command, RunningKeeper::Answer answer) {
    if (answer == RunningKeeper::Answer::NotRunning)
        return Fail(command, "Lumen Tone Keeper is not running", kNotRunning);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", StartWaitMs() / 1000.0);
    return Fail(command,
                std::string("Lumen Tone Keeper holds its name on the session bus but did not answer within ") +
                    seconds + " s",
                kNotRunning);
}

// The exit status of a method's reply: a refused argument is the caller's
// fault (2), anything else a command that did not get done (1).
int ReplyStatus(const char* command, const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return kDone;
    const std::string message =
        (reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()).toStdString();
    const bool badArgument = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs");
    return Fail(command, message, badArgument ? kBadInput : kNoResult);
}

// A choice the program applied but could not store is still done (status 0);
// the caller hears that it will not outlast the program.
enum class Choice { NotStored, Stored };

int CallRunningProgram(const char* command, const QString& method, const QVariantList& arguments,
                       Choice choice = Choice::NotStored) {
    const BusClient client;
    const RunningKeeper::Answer answer = client.Reach();
    if (answer != RunningKeeper::Answer::Answers) return NotReached(command, answer);
    const int status = ReplyStatus(command, client.Keeper().Call(method, arguments));
    if (status != kDone || choice != Choice::Stored) return status;
    QString error;
    const QString notSaved = client.Keeper().Properties(&error).value(QStringLiteral("SettingsNotSaved")).toString();
    if (!notSaved.isEmpty())
        std::fprintf(stderr, "ltkctl %s: warning: applied, but not saved for the next start: %s\n", command,
                     notSaved.toUtf8().constData());
    return status;
}

std::string JoinNumbers(const QList<double>& values) {
    std::string text;
    for (double value : values) {
        char number[32];
        std::snprintf(number, sizeof number, text.empty() ? "%.3f" : " %.3f", value);
        text += number;
    }
    return text;
}

// The writes display `index` took, from the bus's WriteCounts (four a
// display); nothing when the program does not tell them.
void PrintWriteCounts(const QList<qulonglong>& counts, qsizetype index) {
    const qsizetype at = index * 4;
    if (at + 4 > counts.size()) return;
    std::printf("writes: today %llu (matrix %llu, brightness %llu), in all %llu\n",
                static_cast<unsigned long long>(counts[at] + counts[at + 1]),
                static_cast<unsigned long long>(counts[at]), static_cast<unsigned long long>(counts[at + 1]),
                static_cast<unsigned long long>(counts[at + 2] + counts[at + 3]));
}

// What `status` tells of one display: its name (unless the block's heading
// gave it), whether it answers, its last reading and matrix.
// `sensorFault`: its sensor, as the bus tells it (SensorFaults).
void PrintDisplayLines(const KeeperBusDisplay& display, bool withName, std::optional<bool> sensorFault) {
    if (withName) std::printf("display: %s\n", display.name.isEmpty() ? "none" : display.name.toUtf8().constData());
    std::printf("present: %s\n", display.present ? "yes" : "no");
    if (sensorFault) std::printf("sensor: %s\n", *sensorFault ? "fault" : "ok");
    const QList<int>& reading = display.reading;
    if (reading.size() == 4)
        std::printf("reading: %d %d %d %d\n", reading[0], reading[1], reading[2], reading[3]);
    else
        std::printf("reading: none\n");
    std::printf("matrix: %s\n", display.matrix.size() == 9 ? JoinNumbers(display.matrix).c_str() : "none");
}

}  // namespace

int RunStatusCommand(const std::vector<std::string>& args) {
    if (!Operands(args).empty())
        return Fail("status", "takes no arguments (got '" + Operands(args)[0] + "')", kBadInput);
    const BusClient client;
    const RunningKeeper::Answer answer = client.Reach();
    if (answer != RunningKeeper::Answer::Answers) return NotReached("status", answer);
    QString error;
    const QVariantMap properties = client.Keeper().Properties(&error);
    if (properties.isEmpty())
        return Fail("status", "no answer from Lumen Tone Keeper: " + error.toStdString(), kNoResult);

    const int preset = properties.value(QStringLiteral("Preset")).toInt();
    std::printf("mode: %s\n", properties.value(QStringLiteral("Mode")).toString().toUtf8().constData());
    std::printf("preset: %s\n", preset > 0 ? std::to_string(preset).c_str() : "none");
    const auto displays = properties.value(QStringLiteral("Displays")).value<QList<KeeperBusDisplay>>();
    const QList<qulonglong> counts = properties.value(QStringLiteral("WriteCounts")).value<QList<qulonglong>>();
    if (displays.size() <= 1) {
        // One display (or none): the single-display properties, as they always were.
        KeeperBusDisplay first;
        first.name = properties.value(QStringLiteral("DisplayName")).toString();
        first.present = properties.value(QStringLiteral("DisplayPresent")).toBool();
        first.reading = properties.value(QStringLiteral("LastReading")).value<QList<int>>();
        first.matrix = properties.value(QStringLiteral("LastMatrix")).value<QList<double>>();
        PrintDisplayLines(first, true, properties.value(QStringLiteral("SensorFault")).toBool());
        PrintWriteCounts(counts, 0);
        return kDone;
    }
    // One block per kept display, numbered as `brightness --display K` takes them.
    const QList<bool> faults = properties.value(QStringLiteral("SensorFaults")).value<QList<bool>>();
    for (qsizetype i = 0; i < displays.size(); ++i) {
        const KeeperBusDisplay& display = displays[i];
        std::printf("\ndisplay %lld: %s\n", static_cast<long long>(i + 1), display.name.toUtf8().constData());
        std::printf("serial: %s\n", display.serialNumber.toUtf8().constData());
        std::printf("where: %s\n", display.where.toUtf8().constData());
        PrintDisplayLines(display, false, i < faults.size() ? faults[i] : false);
        PrintWriteCounts(counts, i);
    }
    return kDone;
}

int RunModeCommand(const std::vector<std::string>& args) {
    const std::vector<std::string> words = Operands(args);
    if (words.size() != 1) return Fail("mode", "give one mode: auto, manual or disabled", kBadInput);
    const std::string& word = words[0];
    const QString mode = KeeperBus::ModeNamed(QString::fromStdString(word));
    if (mode.isEmpty()) return Fail("mode", "unknown mode '" + word + "': use auto, manual or disabled", kBadInput);
    return CallRunningProgram("mode", QStringLiteral("SetMode"), {mode}, Choice::Stored);
}

int RunPresetCommand(const std::vector<std::string>& args) {
    const std::vector<std::string> words = Operands(args);
    if (words.size() != 1) return Fail("preset", "give one preset number, 1 to 9", kBadInput);
    const std::optional<int> preset = WholeNumberIn(words[0], 1, kPresetCount);
    if (!preset) return Fail("preset", "'" + words[0] + "' is not a preset number (1 to 9)", kBadInput);
    return CallRunningProgram("preset", QStringLiteral("SetPreset"), {*preset}, Choice::Stored);
}

int RunShowCommand(const std::vector<std::string>& args) {
    if (!Operands(args).empty()) return Fail("show", "takes no arguments (got '" + Operands(args)[0] + "')", kBadInput);
    return CallRunningProgram("show", QStringLiteral("ShowWindow"), {});
}

int RunBrightnessCommand(const std::vector<std::string>& args) {
    // "--display K" (1 the first kept display) before the first "--".
    std::vector<std::string> words;
    std::optional<int> kept;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!optionsEnded && args[i] == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && args[i] == "--display") {
            if (i + 1 == args.size())
                return Fail("brightness", "--display needs a display number (1, 2, ...)", kBadInput);
            kept = WholeNumberIn(args[++i], 1, MonitorTableSlots);
            if (!kept) return Fail("brightness", "'" + args[i] + "' is not a display number (1, 2, ...)", kBadInput);
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 1) return Fail("brightness", "give one brightness value, 0 to 255", kBadInput);
    const std::optional<int> value = WholeNumberIn(words[0], 0, kBrightnessMax);
    if (!value) return Fail("brightness", "'" + words[0] + "' is not a brightness value (0 to 255)", kBadInput);
    {
        // A program that is starting will drive the display itself: it is
        // waited for, never gone around.
        const BusClient client;
        const RunningKeeper::Answer answer = client.Reach();
        if (answer == RunningKeeper::Answer::Silent) return NotReached("brightness", answer);
        if (answer == RunningKeeper::Answer::Answers) {
            if (kept)
                return ReplyStatus("brightness",
                                   client.Keeper().Call(QStringLiteral("SetDisplayBrightness"), {*kept, *value}));
            return ReplyStatus("brightness", client.Keeper().Call(QStringLiteral("SetBrightness"), {*value}));
        }
    }
    // Without the program: every Velk display, or the one asked for, in the
    // order the program keeps them.
    const OpenedMonitorLink display;
    if (!display.Selected()) return Fail("brightness", "Failed to find any of the supported Velk displays.", kNoResult);
    const std::vector<int32_t> handles = display.KeptHandles();
    if (kept && size_t(*kept) > handles.size())
        return Fail("brightness",
                    "there is no display " + std::to_string(*kept) + " (" + std::to_string(handles.size()) +
                        " Velk display" + (handles.size() == 1 ? "" : "s") + " found)",
                    kBadInput);
    const std::vector<int32_t> targets = kept ? std::vector<int32_t>{handles[size_t(*kept) - 1]} : handles;
    int status = kDone;
    for (const int32_t handle : targets) {
        if (SendVcpFeature(0, handle, BrightnessVcpCode, uint16_t(*value)) != 0)
            status = Fail("brightness", "the display did not take the value (it does not answer)", kNoResult);
    }
    return status;
}

int RunNeutralCommand(const std::vector<std::string>& args) {
    if (!Operands(args).empty())
        return Fail("neutral", "takes no arguments (got '" + Operands(args)[0] + "')", kBadInput);
    {
        // The running program would tint the display again at its next
        // change: it is switched to its disabled mode, which sends the
        // neutral matrix and keeps it.
        const BusClient client;
        const RunningKeeper::Answer answer = client.Reach();
        if (answer == RunningKeeper::Answer::Silent) return NotReached("neutral", answer);
        if (answer == RunningKeeper::Answer::Answers) {
            const int status =
                ReplyStatus("neutral", client.Keeper().Call(QStringLiteral("SetMode"), {QStringLiteral("disabled")}));
            if (status == kDone) std::printf("Lumen Tone Keeper runs: switched it to its disabled mode\n");
            return status;
        }
    }
    const OpenedMonitorLink display;
    if (!display.Selected()) return Fail("neutral", "Failed to find any of the supported Velk displays.", kNoResult);
    const std::array<std::array<double, 3>, 3> neutral = {
        {{ltk::GainOfOne, 0, 0}, {0, ltk::GainOfOne, 0}, {0, 0, ltk::GainOfOne}}};
    if (SendColorMatrix(neutral, ltk::GainOfOne) != 0)
        return Fail("neutral", "the display did not take the matrix (it does not answer)", kNoResult);
    return kDone;
}

namespace {

// One whole number in `range` handed to the running program's `method`,
// stored there: `setting` names it in the messages ("a fade time"), `unit`
// after the range ("ms").
int SetRangedSetting(const char* command, const ltk::SettingRange& range, const std::string& setting,
                     const std::string& usage, const std::string& unit, const QString& method,
                     const std::vector<std::string>& args) {
    const std::string limits = std::to_string(range.low) + " to " + std::to_string(range.high);
    const std::vector<std::string> words = Operands(args);
    if (words.size() != 1) return Fail(command, "give one " + usage + ", " + limits, kBadInput);
    const std::optional<int> value = WholeNumberIn(words[0], range.low, range.high);
    if (!value)
        return Fail(command, "'" + words[0] + "' is not " + setting + " (" + limits + " " + unit + ")", kBadInput);
    return CallRunningProgram(command, method, {*value}, Choice::Stored);
}

}  // namespace

int RunTransitionCommand(const std::vector<std::string>& args) {
    return SetRangedSetting("transition", ltk::TransitionMsRange, "a fade time", "fade time in milliseconds", "ms",
                            QStringLiteral("SetTransition"), args);
}

int RunStrengthCommand(const std::vector<std::string>& args) {
    return SetRangedSetting("strength", ltk::AdaptationStrengthRange, "a strength", "strength in percent", "percent",
                            QStringLiteral("SetStrength"), args);
}
