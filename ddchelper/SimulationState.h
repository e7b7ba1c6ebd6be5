#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// What a simulated display has received and keeps, as a real monitor keeps
// its last colour matrix and VCP values.
struct SimDisplayState {
    uint64_t messages = 0;                          // Messages: DDC/CI messages accepted
    uint64_t sensorQueries = 0;                     // SensorQueries: ambient sensor queries
    uint64_t matrixWrites = 0;                      // MatrixWrites: colour matrix messages
    uint64_t vcpWrites = 0;                         // VcpWrites: Set VCP Feature messages (standard codes)
    std::optional<std::array<uint16_t, 9>> matrix;  // Matrix: last one, wire order
    std::map<uint8_t, uint16_t> vcp;                // VCPxx: last value set per code
    std::string lastMessage;                        // LastMessage: body of the last message, hex

    bool operator==(const SimDisplayState&) const = default;
};

// The observable state beside a simulation file (its path + ".state").
struct SimulationState {
    uint64_t installDriverCalls = 0;    // [Simulation] InstallDriverCalls
    uint64_t uninstallDriverCalls = 0;  // [Simulation] UninstallDriverCalls
    // [Simulation] BusCpuMicroseconds and BusWaits: processor time and
    // voluntary context switches (the thread slept, mostly on this file's
    // writes) of the simulated displays' bus calls, summed over the processes
    // that drove them. What a real bus would not cost: whole-program figures
    // subtract them.
    uint64_t busCpuMicroseconds = 0;
    uint64_t busWaits = 0;
    std::map<int, SimDisplayState> displays;  // [DisplayN]

    bool operator==(const SimulationState&) const = default;
};

std::string SimulationStatePath(const std::string& simulationFile);
std::string FormatSimulationState(const SimulationState& state);
// Lines that do not fit are skipped; never fails.
SimulationState ParseSimulationState(std::string_view text);
