#include "EdidReader.h"

#include <algorithm>
#include <array>

#include "DDCHelper.h"
#include "DdcFraming.h"

namespace {
constexpr size_t BlockSize = 128;
constexpr size_t ExtensionCountOffset = 126;
}  // namespace

bool HasEdidHeader(std::span<const uint8_t> bytes) {
    static constexpr uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return bytes.size() >= 8 && std::equal(std::begin(header), std::end(header), bytes.begin());
}

int32_t ReadEdidBlocks(Bus& bus, std::span<uint8_t, EdidReadSize> out) {
    const uint8_t offset = 0;
    if (bus.Write(ddcci::EdidAddress, std::span(&offset, 1)) < 0) return DDCHELPER_ERR_BUS;
    std::array<uint8_t, EdidReadSize> raw{};
    const int n = bus.Read(ddcci::EdidAddress, raw);
    if (n < 0) return DDCHELPER_ERR_BUS;
    if (static_cast<size_t>(n) < BlockSize) return DDCHELPER_ERR_LENGTH;
    if (!HasEdidHeader(raw)) return DDCHELPER_ERR_NO_EDID;
    const size_t got = std::min<size_t>(static_cast<size_t>(n), EdidReadSize);
    // Without an extension the second half is whatever the EEPROM wraps to.
    const size_t keep = raw[ExtensionCountOffset] == 0 ? BlockSize : got;
    std::fill(raw.begin() + static_cast<std::ptrdiff_t>(keep), raw.end(), 0);
    std::copy(raw.begin(), raw.end(), out.begin());
    return DDCHELPER_OK;
}
