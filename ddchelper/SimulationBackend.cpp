#include "SimulationBackend.h"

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

}  // namespace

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
    for (const SimDisplayConfig& c : config.displays) {
        auto old = displays_.find(c.index);
        if (old != displays_.end()) {
            old->second.Reconfigure(c);
            displays.emplace(c.index, std::move(old->second));
        } else {
            displays.emplace(c.index, SimulatedDisplay(c));
        }
    }
    displays_ = std::move(displays);
    for (auto it = buses_.begin(); it != buses_.end();) it = displays_.count(it->first) ? std::next(it) : buses_.erase(it);
}

std::vector<std::string> SimulationBackend::Enumerate() {
    Refresh();
    std::vector<std::string> keys;
    for (const auto& [index, display] : displays_) keys.push_back(DisplaySectionName(index));
    return keys;
}

Bus* SimulationBackend::Open(const std::string& display) {
    Refresh();
    const auto index = DisplaySectionIndex(display);
    if (!index || !displays_.count(*index)) return nullptr;
    auto& bus = buses_[*index];
    if (!bus) bus = std::make_unique<DisplayBus>(*this, *index);
    return bus.get();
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
    if (!ltk::ReplaceFile(statePath_, FormatSimulationState(state_), 0666, &error)) {
        if (!stateWriteReported_) report_("DDCHelper: " + error);
        stateWriteReported_ = true;
        return;
    }
    stateWriteReported_ = false;
    stateStamp_ = StampOf(statePath_);
}

int SimulationBackend::BusWrite(int index, uint8_t address, std::span<const uint8_t> bytes) {
    auto it = displays_.find(index);
    if (it == displays_.end()) return -ENODEV;
    ReloadStateIfChanged();
    SimDisplayState& memory = state_.displays[index];
    const uint64_t before = memory.messages;
    const int result = it->second.Write(address, bytes, memory);
    if (memory.messages != before) SaveState();
    return result;
}

int SimulationBackend::BusRead(int index, uint8_t address, std::span<uint8_t> buffer) {
    auto it = displays_.find(index);
    if (it == displays_.end()) return -ENODEV;
    return it->second.Read(address, buffer);
}

int32_t SimulationBackend::InstallDriver(int32_t, int32_t) {
    ReloadStateIfChanged();
    ++state_.installDriverCalls;
    SaveState();
    return 0;
}

int32_t SimulationBackend::UninstallDriver() {
    ReloadStateIfChanged();
    ++state_.uninstallDriverCalls;
    SaveState();
    return 0;
}
