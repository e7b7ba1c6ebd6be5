#pragma once

#include <array>

// Three doubles: R, G, B or Y, Cb, Cr.
using ColorTriple = std::array<double, 3>;

int RgbToYCbCr(double red, double green, double blue, double* y, double* cb, double* cr);
int RgbToYCbCr(const ColorTriple& source, ColorTriple& destination);
int YCbCrToRgb(double y, double cb, double cr, double* red, double* green, double* blue);
int YCbCrToRgb(const ColorTriple& source, ColorTriple& destination);
