#pragma once

#include <functional>
#include <map>
#include <memory>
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
// picked up before the next update.
class SimulationBackend final : public DisplayBackend {
public:
    using Reporter = std::function<void(const std::string&)>;
    // `report` gets each problem with the files (default: a line on stderr).
    explicit SimulationBackend(std::string path, Reporter report = {});
    ~SimulationBackend() override;

    std::vector<std::string> Enumerate() override;
    Bus* Open(const std::string& display) override;
    int32_t InstallDriver(int32_t flags, int32_t mode) override;
    int32_t UninstallDriver() override;

private:
    class DisplayBus;

    void Refresh();
    void ReloadStateIfChanged();
    void SaveState();
    int BusWrite(int index, uint8_t address, std::span<const uint8_t> bytes);
    int BusRead(int index, uint8_t address, std::span<uint8_t> buffer);

    std::string path_;
    std::string statePath_;
    Reporter report_;
    FileStamp fileStamp_;
    bool fileSeen_ = false;
    std::map<int, SimulatedDisplay> displays_;
    std::map<int, std::unique_ptr<DisplayBus>> buses_;
    SimulationState state_;
    FileStamp stateStamp_;
    bool stateWriteReported_ = false;
};
