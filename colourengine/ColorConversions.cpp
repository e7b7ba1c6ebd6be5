#include "ColorConversions.h"

// BT.601 luma weights with full-range chroma, every chroma and inverse
// coefficient rounded to three decimals and no chroma offset. The two
// transforms are therefore not exact inverses; nothing corrects for that.

int RgbToYCbCr(double red, double green, double blue, double* y, double* cb, double* cr) {
    *y = 0.299 * red + 0.587 * green + 0.114 * blue;
    *cb = -0.169 * red - 0.331 * green + 0.5 * blue;
    *cr = 0.5 * red - 0.419 * green - 0.081 * blue;
    return 0;
}

int RgbToYCbCr(const ColorTriple& source, ColorTriple& destination) {
    return RgbToYCbCr(source[0], source[1], source[2], &destination[0], &destination[1], &destination[2]);
}

int YCbCrToRgb(double y, double cb, double cr, double* red, double* green, double* blue) {
    *red = 1.0 * y + 0.0 * cb + 1.402 * cr;
    *green = 1.0 * y - 0.344 * cb - 0.714 * cr;
    *blue = 1.0 * y + 1.772 * cb + 0.0 * cr;
    return 0;
}

int YCbCrToRgb(const ColorTriple& source, ColorTriple& destination) {
    return YCbCrToRgb(source[0], source[1], source[2], &destination[0], &destination[1], &destination[2]);
}
