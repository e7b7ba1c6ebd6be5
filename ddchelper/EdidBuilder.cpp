#include "EdidBuilder.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// 1920x1080 at 60 Hz, 148.5 MHz, 600 x 340 mm: the preferred timing.
constexpr uint8_t kPreferredTiming[18] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                                          0x2C, 0x45, 0x00, 0x58, 0x54, 0x21, 0x00, 0x00, 0x1E};
// Range limits: 56-75 Hz vertical, 30-83 kHz horizontal, 170 MHz, limits only.
constexpr uint8_t kRangeLimits[18] = {0x00, 0x00, 0x00, 0xFD, 0x00, 0x38, 0x4B, 0x1E, 0x53,
                                      0x11, 0x01, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
// sRGB primaries and D65 white, packed as the EDID chromaticity bytes.
constexpr uint8_t kChromaticity[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};

uint8_t LetterCode(char c) {
    const int upper = std::toupper(static_cast<unsigned char>(c));
    return (upper >= 'A' && upper <= 'Z') ? static_cast<uint8_t>(upper - 'A' + 1) : 0;
}

void PutTextDescriptor(uint8_t* at, uint8_t tag, const std::string& text) {
    at[0] = at[1] = at[2] = 0;
    at[3] = tag;
    at[4] = 0;
    const size_t n = std::min<size_t>(text.size(), 13);
    std::fill(at + 5, at + 18, 0x20);
    std::copy_n(text.begin(), n, at + 5);
    if (n < 13) at[5 + n] = 0x0A;
}

}  // namespace

uint8_t EdidChecksum(const EdidBlock& block) {
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < block.size(); ++i) sum += block[i];
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

EdidBlock BuildEdid(const EdidIdentity& identity) {
    EdidBlock e{};
    std::copy(std::begin(kHeader), std::end(kHeader), e.begin());
    const std::string& m = identity.manufacturer;
    const uint16_t id =
        static_cast<uint16_t>((LetterCode(m.size() > 0 ? m[0] : 'V') << 10) |
                              (LetterCode(m.size() > 1 ? m[1] : 'L') << 5) | LetterCode(m.size() > 2 ? m[2] : 'K'));
    e[8] = static_cast<uint8_t>(id >> 8);
    e[9] = static_cast<uint8_t>(id & 0xFF);
    e[10] = static_cast<uint8_t>(identity.productCode & 0xFF);
    e[11] = static_cast<uint8_t>(identity.productCode >> 8);
    // Bytes 12-15: no numeric serial; the text descriptor carries it.
    e[16] = 1;            // week of manufacture
    e[17] = 2014 - 1990;  // year of manufacture
    e[18] = 1;            // EDID 1.4
    e[19] = 4;
    e[20] = 0xA5;  // digital, 8 bits per colour, DisplayPort
    e[21] = 60;    // 60 x 34 cm
    e[22] = 34;
    e[23] = 120;   // gamma 2.2
    e[24] = 0x06;  // RGB 4:4:4, sRGB default, preferred timing is native
    std::copy(std::begin(kChromaticity), std::end(kChromaticity), e.begin() + 25);
    e[35] = 0x21;  // 640x480@60, 800x600@60
    e[36] = 0x08;  // 1024x768@60
    e[37] = 0x00;
    std::fill(e.begin() + 38, e.begin() + 54, 0x01);  // no standard timings
    std::copy(std::begin(kPreferredTiming), std::end(kPreferredTiming), e.begin() + 54);
    std::copy(std::begin(kRangeLimits), std::end(kRangeLimits), e.begin() + 72);
    PutTextDescriptor(e.data() + 90, 0xFC, identity.monitorName);
    PutTextDescriptor(e.data() + 108, 0xFF, identity.serialNumber);
    e[126] = 0;  // no extension blocks
    e[127] = EdidChecksum(e);
    return e;
}
