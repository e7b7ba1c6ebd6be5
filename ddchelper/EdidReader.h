#pragma once

#include <cstdint>
#include <span>

#include "Bus.h"

constexpr size_t EdidReadSize = 256;  // base block + first extension

// Reads the EDID at 0x50 (offset 0, then 256 bytes). Bytes past what the
// display has (a short read, or no extension block) are zero. Returns a
// DDCHELPER_* code; `out` is written only on success.
int32_t ReadEdidBlocks(Bus& bus, std::span<uint8_t, EdidReadSize> out);

// The eight-byte EDID header 00 FF FF FF FF FF FF 00 at the start of `bytes`.
bool HasEdidHeader(std::span<const uint8_t> bytes);
