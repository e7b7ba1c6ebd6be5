// A sensor reading over a display whose replies come from the input: each
// read takes one control byte (bit 7: the read fails; else the low bits tell
// how many reply bytes follow, at most what the caller allows).
#include <cstdlib>
#include <cstring>

#include "FakeDdcLibrary.h"
#include "FakeLinkClock.h"
#include "MonitorChannel.h"
#include "VendorCommands.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeLinkClock clock;
    FakeDdcLibrary& fake = FakeDdcLibrary::Install(&clock);
    SetLinkClock(&clock);
    StartMonitorLink();
    MonitorTable.handles[0] = 1;
    MonitorTable.count = 1;
    MonitorTable.selected = 0;

    size_t at = 0;
    fake.reply = [&](uint8_t* buffer, uint8_t* length) -> int32_t {
        // Past the input every read fails, so each reading ends.
        if (at >= size) return 0x1004;
        const uint8_t control = data[at++];
        if (control & 0x80) return 0x1004;
        size_t n = control & 0x1F;
        if (n > *length) n = *length;
        if (n > size - at) n = size - at;
        std::memcpy(buffer, data + at, n);
        at += n;
        *length = static_cast<uint8_t>(n);
        return 0;
    };

    int32_t places[4] = {-5, -5, -5, -5};
    const int32_t result = ReadAmbientSensor(&places[0], &places[1], &places[2], &places[3]);
    Require(result == 0 || result == -1);
    int changed = 0;
    for (int32_t v : places) {
        if (v != -5) {
            Require(v >= 1 && v <= 65535);
            ++changed;
        }
    }
    Require(result == 0 ? changed == 4 : changed < 4);
    Require(PumpedDelayDepth == 0);

    StopMonitorLink();
    SetLinkClock(nullptr);
    FakeDdcLibrary::Uninstall();
    return 0;
}
