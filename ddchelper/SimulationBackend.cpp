#include "SimulationBackend.h"

#include <sys/resource.h>
#include <time.h>

#include <cerrno>
#include <cstdio>

#include "SafeFile.h"
#include "SimulationFile.h"

namespace {

std::optional<std::string> ReadSimulationText(const std::string& path) {
    ltk::FileReadResult file = ltk::ReadBoundedFile(path, MaxSimulationFileBytes);
    if (file.status != ltk::FileReadStatus::Ok) return std::nullopt;
    return std::move(file.bytes);
}

struct ThreadUsage {
    uint64_t cpuNanoseconds;
    uint64_t waits;  // voluntary context switches
};

ThreadUsage ThreadUsageNow() {
    // The thread's clock is exact; getrusage's times are split from ticks and
    // miss most of a call this short. Its count of switches is exact.
    timespec cpu{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return {uint64_t(cpu.tv_sec) * 1000000000u + uint64_t(cpu.tv_nsec), uint64_t(u.ru_nvcsw)};
}

}  // namespace

// Adds the processor time and the waits of one call into the simulation to
// the state's account; those of a call's own state write are carried into
// the next write.
class SimulationBackend::BusCpuAccount {
public:
    explicit BusCpuAccount(SimulationBackend& backend) : backend_(backend), start_(ThreadUsageNow()) {}
    ~BusCpuAccount() {
        const ThreadUsage end = ThreadUsageNow();
        backend_.busCpuNanoseconds_ += end.cpuNanoseconds - start_.cpuNanoseconds;
        const uint64_t whole = backend_.busCpuNanoseconds_ / 1000;
        backend_.state_.busCpuMicroseconds += whole;
        backend_.busCpuNanoseconds_ -= whole * 1000;
        backend_.state_.busWaits += end.waits - start_.waits;
    }
    BusCpuAccount(const BusCpuAccount&) = delete;
    BusCpuAccount& operator=(const BusCpuAccount&) = delete;

private:
    SimulationBackend& backend_;
    ThreadUsage start_;
};

class SimulationBackend::DisplayBus final : public Bus {
public:
    DisplayBus(SimulationBackend& backend, int index) : backend_(backend), index_(index) {}
    int Write(uint8_t address, std::span<const uint8_t> bytes) override {
        return backend_.BusWrite(index_, address, bytes);
    }
    int Read(uint8_t address, std::span<uint8_t> buffer) override { return backend_.BusRead(index_, address, buffer); }

private:
    SimulationBackend& backend_;
    int index_;
};

namespace {

// Switched off or on, unplugged or plugged in (elsewhere), or reset by a
// resume: the monitor starts again from its own picture.
bool LosesItsMatrix(const SimDisplayConfig& before, const SimDisplayConfig& after) {
    return before.poweredOff != after.poweredOff || before.unplugged != after.unplugged || before.port != after.port ||
           before.resumes != after.resumes;
}

void ForgetPicture(SimDisplayState& memory) {
    constexpr uint16_t one = 1024;
    memory.matrix = std::array<uint16_t, 9>{one, 0, 0, 0, one, 0, 0, 0, one};
    memory.vcp.clear();
}

}  // namespace

SimulationBackend::SimulationBackend(std::string path, Reporter report)
    : path_(std::move(path)), statePath_(SimulationStatePath(path_)), report_(std::move(report)) {
    if (!report_) report_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    if (const auto text = ReadSimulationText(statePath_)) {
        state_ = ParseSimulationState(*text);
        stateStamp_ = StampOf(statePath_);
    }
    Refresh();
    SaveState();
}

SimulationBackend::~SimulationBackend() = default;

void SimulationBackend::Refresh() {
    const FileStamp stamp = StampOf(path_);
    if (fileSeen_ && stamp == fileStamp_) return;
    fileSeen_ = true;
    fileStamp_ = stamp;
    const auto text = ReadSimulationText(path_);
    if (!text) {
        // Kept as it was: an editor may be between deleting and writing it.
        report_("DDCHelper: cannot read the simulation file " + path_);
        return;
    }
    SimulationConfig config = ParseSimulationFile(*text);
    for (const std::string& problem : config.problems) report_("DDCHelper: " + path_ + ": " + problem + " (ignored)");
    std::map<int, SimulatedDisplay> displays;
    bool reset = false;
    for (const SimDisplayConfig& c : config.displays) {
        auto old = displays_.find(c.index);
        if (old != displays_.end()) {
            if (LosesItsMatrix(old->second.Config(), c)) {
                ReloadStateIfChanged();
                ForgetPicture(state_.displays[c.index]);
                reset = true;
            }
            old->second.Reconfigure(c);
            displays.emplace(c.index, std::move(old->second));
        } else {
            displays.emplace(c.index, SimulatedDisplay(c));
        }
    }
    displays_ = std::move(displays);
    if (reset) SaveState();
}

std::vector<std::string> SimulationBackend::Enumerate() {
    const std::lock_guard<std::mutex> hold(lock_);
    const BusCpuAccount account(*this);
    Refresh();
    std::vector<std::string> keys;
    for (const auto& [index, display] : displays_)
        if (!display.Config().unplugged) keys.push_back(DisplayBusName(display.Config()));
    return keys;
}

BusLease SimulationBackend::Open(const std::string& display) {
    const auto index = DisplayIndexOfBusName(display);
    std::shared_ptr<BusSlot> slot;
    {
        // Every transfer opens its display, which looks at the file for changes.
        const std::lock_guard<std::mutex> hold(lock_);
        const BusCpuAccount account(*this);
        Refresh();
        // A name from before a re-plug (another port) or of an unplugged
        // display finds no bus, as a /dev/i2c-N that is gone.
        const auto it = index ? displays_.find(*index) : displays_.end();
        if (it == displays_.end() || it->second.Config().unplugged || DisplayBusName(it->second.Config()) != display)
            return {};
        slot = slots_[*index];
        if (!slot) slot = slots_[*index] = std::make_shared<BusSlot>();
    }
    // Waited for without the lock: the other displays go on meanwhile. A
    // display unplugged in between finds its bus gone at the transfer.
    BusLease bus(std::move(slot));
    if (!bus) bus.Put(std::make_unique<DisplayBus>(*this, *index));
    return bus;
}

void SimulationBackend::ReloadStateIfChanged() {
    const FileStamp stamp = StampOf(statePath_);
    if (!stamp.exists || stamp == stateStamp_) return;
    if (const auto text = ReadSimulationText(statePath_)) {
        state_ = ParseSimulationState(*text);
        stateStamp_ = stamp;
    }
}

void SimulationBackend::SaveState() {
    for (const auto& [index, display] : displays_) state_.displays[index];  // every display gets its section
    std::string error;
    // Rewritten after every message: tests and ltkctl read it while the
    // program runs, so it must never be half-written, but it need not
    // survive a power cut, and waiting for the disk would make every
    // simulated transfer sleep.
    if (!ltk::ReplaceFile(statePath_, FormatSimulationState(state_), 0666, &error, ltk::SystemFileCalls(),
                          ltk::Durability::RenameOnly)) {
        if (!stateWriteReported_) report_("DDCHelper: " + error);
        stateWriteReported_ = true;
        return;
    }
    stateWriteReported_ = false;
    stateStamp_ = StampOf(statePath_);
}

int SimulationBackend::BusWrite(int index, uint8_t address, std::span<const uint8_t> bytes) {
    const std::lock_guard<std::mutex> hold(lock_);
    auto it = displays_.find(index);
    if (it == displays_.end() || it->second.Config().unplugged) return -ENODEV;
    const BusCpuAccount account(*this);
    ReloadStateIfChanged();
    SimDisplayState& memory = state_.displays[index];
    const uint64_t before = memory.messages;
    const int result = it->second.Write(address, bytes, memory);
    if (memory.messages != before) SaveState();
    return result;
}

int SimulationBackend::BusRead(int index, uint8_t address, std::span<uint8_t> buffer) {
    const std::lock_guard<std::mutex> hold(lock_);
    auto it = displays_.find(index);
    if (it == displays_.end() || it->second.Config().unplugged) return -ENODEV;
    const BusCpuAccount account(*this);
    return it->second.Read(address, buffer);
}

int32_t SimulationBackend::InstallDriver(int32_t, int32_t) {
    const std::lock_guard<std::mutex> hold(lock_);
    ReloadStateIfChanged();
    ++state_.installDriverCalls;
    SaveState();
    return 0;
}

int32_t SimulationBackend::UninstallDriver() {
    const std::lock_guard<std::mutex> hold(lock_);
    ReloadStateIfChanged();
    ++state_.uninstallDriverCalls;
    SaveState();
    return 0;
}
