/*
 * Converts between bytes and hex text. Parsing pairs digits as it walks the text, holding the
 * first of a pair until the second arrives; writing looks up each half of a byte in a digit table.
 */
#include "Hex.h"

namespace ltk {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text, std::string_view separators) {
    std::vector<uint8_t> bytes;
    // The first digit of an unfinished pair, or -1 when none waits.
    int high = -1;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            if (high >= 0) return std::nullopt;  // a lone digit
            continue;
        }
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            // "1F" gives 1 << 4 | 15 = 31.
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    // Empty text, or separators alone, gives an empty list rather than nullopt.
    return bytes;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (uint8_t v : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[v >> 4];
        text += digits[v & 0x0F];
    }
    return text;
}

}  // namespace ltk
