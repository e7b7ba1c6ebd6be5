#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "DisplayBackend.h"
#include "FileStamp.h"
#include "SimulatedDisplay.h"
#include "SimulationState.h"

// The simulated displays of one simulation file. The file is read again
// whenever its stamp changes (checked on each scan and each opening of a
// display), so the room light can change while a program runs. What the
// displays keep is loaded from, and after each accepted message written to,
// the state file beside it; a change made there by another process is
// picked up before the next update. Each display's bus takes one transfer
// at a time; the displays, the files and the state are shared by all of
// them under one lock, held only while a call is inside the simulation
// (which answers at once) and never while a caller waits for a bus.
class SimulationBackend final : public DisplayBackend {
public:
    using Reporter = std::function<void(const std::string&)>;
    // `report` gets each problem with the files (default: a line on stderr).
    explicit SimulationBackend(std::string path, Reporter report = {});
    ~SimulationBackend() override;

    std::vector<std::string> Enumerate() override;
    BusLease Open(const std::string& display) override;
    int32_t InstallDriver(int32_t flags, int32_t mode) override;
    int32_t UninstallDriver() override;

private:
    class DisplayBus;
    class BusCpuAccount;

    void Refresh();
    void ReloadStateIfChanged();
    void SaveState();
    int BusWrite(int index, uint8_t address, std::span<const uint8_t> bytes);
    int BusRead(int index, uint8_t address, std::span<uint8_t> buffer);

    std::mutex lock_;  // guards every member below the two paths
    std::string path_;
    std::string statePath_;
    Reporter report_;
    FileStamp fileStamp_;
    bool fileSeen_ = false;
    std::map<int, SimulatedDisplay> displays_;
    std::map<int, std::shared_ptr<BusSlot>> slots_;  // per section; a display no longer in the file finds its bus gone
    SimulationState state_;
    uint64_t busCpuNanoseconds_ = 0;  // below a whole microsecond, not yet in state_
    FileStamp stateStamp_;
    bool stateWriteReported_ = false;
};
