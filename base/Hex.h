#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ltk {

// The value of one hex digit (either case); -1 for any other character.
int HexDigitValue(char c);

// Hex digit pairs; any of `separators` may stand between two bytes, never
// inside one. nullopt for any other character or a digit without its pair.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text, std::string_view separators);

// Bytes as upper-case hex pairs with one blank between: "01 FE 0C".
std::string HexBytes(std::span<const uint8_t> bytes);

}  // namespace ltk
