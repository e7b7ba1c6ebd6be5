/*
 * Looks up two digits per byte, high nibble first: 0x0C gives "0C". No bytes give an empty string.
 */
#include "HexText.h"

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
