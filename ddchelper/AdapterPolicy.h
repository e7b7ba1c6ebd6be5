#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Whether discovery may probe an i2c adapter for an EDID at 0x50 when no DRM
// connector names its DDC bus. A probe writes to the adapter, and on some
// adapters that write does harm (a GPU's power-management controller can
// hang, a memory module's SPD EEPROM can switch pages), so only adapters
// known to be display buses are probed.
struct AdapterVerdict {
    bool probe = false;
    std::string_view reason;  // why, in words: the table's reasoning, shown by the tests
};

// `name`: the adapter's sysfs name (/sys/bus/i2c/devices/i2c-N/name).
// `parentClass`: the PCI class of the nearest device above the adapter that
// has one (0x030000 a VGA controller), nullopt when none has.
AdapterVerdict ClassifyAdapter(std::string_view name, std::optional<uint32_t> parentClass);
