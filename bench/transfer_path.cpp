// The helper library's own share of one transfer: a sensor query written and
// its reply read through the session (handle look-up, the display's bus,
// framing, the traffic log), over a display that answers at once, so that
// nothing but the library's path is timed. With the log off and with it
// writing to a file; the counter allocations_per_transfer is what the path
// asks of the heap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "DDCHelper.h"
#include "DisplayBackend.h"
#include "HelperSession.h"

namespace {

// A Velk display that answers every read with the red channel's reply frame.
class InstantDisplay final : public Bus {
public:
    int Write(uint8_t, std::span<const uint8_t>) override { return 0; }
    int Read(uint8_t, std::span<uint8_t> buffer) override {
        static constexpr uint8_t frame[] = {
            0x6E, 0x87, 0x02, 0x00, 0xFE,
            0x0C, 0x00, 0x9C, 0x05, 0x6E ^ 0x87 ^ 0x02 ^ 0xFE ^ 0x0C ^ 0x9C ^ 0x05 ^ 0x50};
        size_t i = 0;
        for (; i < buffer.size() && i < sizeof frame; ++i) buffer[i] = frame[i];
        for (; i < buffer.size(); ++i) buffer[i] = 0;
        return static_cast<int>(buffer.size());
    }
};

class InstantBackend final : public DisplayBackend {
public:
    std::vector<std::string> Enumerate() override { return {"/dev/i2c-4"}; }
    BusLease Open(const std::string&) override {
        BusLease bus(slot_);
        if (!bus) bus.Put(std::make_unique<InstantDisplay>());
        return bus;
    }
    int32_t InstallDriver(int32_t, int32_t) override { return 0; }
    int32_t UninstallDriver() override { return 0; }

private:
    std::shared_ptr<BusSlot> slot_ = std::make_shared<BusSlot>();
};

void Transfers(benchmark::State& state, bool logging) {
    HelperSession session(std::make_unique<InstantBackend>());
    const std::string log = (std::filesystem::temp_directory_path() / "bench-transfer-IIC_Log.txt").string();
    if (logging) session.EnableLog(log.c_str(), 1);
    int32_t handle = 0;
    session.EnumGetFirst(&handle);
    const uint8_t query[] = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    uint8_t reply[32];
    uint64_t transfers = 0;
    const uint64_t allocationsBefore = AllocationsSoFar();
    for (auto _ : state) {
        uint8_t length = 10;
        if (session.Write(handle, query, sizeof query) != DDCHELPER_OK ||
            session.Read(handle, reply, &length) != DDCHELPER_OK || reply[7] != 0x9C) {
            state.SkipWithError("the transfer failed");
            break;
        }
        transfers += 2;
        benchmark::DoNotOptimize(reply);
    }
    const uint64_t allocations = AllocationsSoFar() - allocationsBefore;
    session.EnableLog(nullptr, 0);
    std::error_code ec;
    std::filesystem::remove(log, ec);
    std::filesystem::remove(log + ".1", ec);
    if (transfers > 0) {
        state.counters["allocations_per_transfer"] = double(allocations) / double(transfers);
        state.SetItemsProcessed(int64_t(transfers));
    }
}

void BM_TransferLogOff(benchmark::State& state) { Transfers(state, false); }
void BM_TransferLogOn(benchmark::State& state) { Transfers(state, true); }
BENCHMARK(BM_TransferLogOff);
BENCHMARK(BM_TransferLogOn);

}  // namespace

BENCHMARK_MAIN();
