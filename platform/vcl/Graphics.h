#pragma once

#include <QColor>
#include <cstdint>

// VCL colours are 0xBBGGRR numbers: blue in the high byte.
using TColor = uint32_t;

inline QColor ToQColor(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}
