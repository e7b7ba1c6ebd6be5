#pragma once

#include <cstdint>
#include <span>
#include <string>

// Bytes as upper-case hex pairs with one blank between: "01 FE 0C".
std::string HexBytes(std::span<const uint8_t> bytes);
