// One complete sensor reading (four queries) on the simulated Velk display,
// through the monitor link with its real pauses. The protocol asks at least
// 40 ms before each reply is read and an 80 ms settle pause after it: 480 ms
// for the four channels. The counter ratio_to_480ms says how close we come.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MonitorChannel.h"
#include "VendorCommands.h"

namespace {

constexpr double kProtocolMinimumMs = 4 * (40 + 80);

// A simulation file in a fresh temporary folder, removed at the end.
class SimulatedVelkDisplay {
public:
    SimulatedVelkDisplay() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-sensor-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        const std::string file = folder_ + "/sim.ini";
        std::ofstream(file) << "[Display0]\nMonitorName=Velk VX27\nSensor=1436 1249 677 254\n";
        ::setenv("DDCHELPER_SIMULATION", file.c_str(), 1);
    }
    ~SimulatedVelkDisplay() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    SimulatedVelkDisplay(const SimulatedVelkDisplay&) = delete;
    SimulatedVelkDisplay& operator=(const SimulatedVelkDisplay&) = delete;
    bool Ready() const { return !folder_.empty(); }

private:
    std::string folder_;
};

void BM_SensorReading(benchmark::State& state) {
    SimulatedVelkDisplay display;
    if (!display.Ready()) {
        state.SkipWithError("no temporary folder for the simulation file");
        return;
    }
    StartMonitorLink();
    MonitorTable.count = EnumerateMonitors();
    MonitorTable.selected = SelectSupportedMonitor(0, MonitorTable.handles, MonitorTable.count, MonitorEdid);
    if (MonitorTable.selected < 0) {
        StopMonitorLink();
        state.SkipWithError("the simulated Velk display was not found");
        return;
    }
    double totalMs = 0;
    int64_t readings = 0;
    for (auto _ : state) {
        SensorReading reading;
        const auto start = std::chrono::steady_clock::now();
        const int32_t result = ReadAmbientSensor(reading);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++readings;
        if (result != 0 || reading.red != 1436) {
            state.SkipWithError("the reading failed");
            break;
        }
        benchmark::DoNotOptimize(reading);
    }
    StopMonitorLink();
    if (readings > 0) {
        const double ratio = totalMs / static_cast<double>(readings) / kProtocolMinimumMs;
        state.counters["ratio_to_480ms"] = ratio;
        std::printf("sensor reading: %.1f ms on average, %.4f x the %.0f ms protocol minimum\n",
                    totalMs / static_cast<double>(readings), ratio, kProtocolMinimumMs);
    }
}
BENCHMARK(BM_SensorReading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
