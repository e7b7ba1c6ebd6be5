#pragma once

#include <cstdint>

namespace ltk {

struct RgbColour {
    int red;
    int green;
    int blue;
    // As a 0x00BBGGRR colour word (the panel's TColor).
    constexpr uint32_t Bgr() const { return uint32_t(blue) << 16 | uint32_t(green) << 8 | uint32_t(red); }
};

// The purple of the program's tabs, its artwork and its user guides
// (resources/styles/Velk LTK.qss writes it as #7E649E).
inline constexpr RgbColour BrandPurple{126, 100, 158};

}  // namespace ltk
