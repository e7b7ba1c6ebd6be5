#pragma once

#include "AmbientAdaptation.h"

// A colour in CIE 1976 L*a*b*: lightness, red-green and yellow-blue.
struct CieLab {
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// The CIEDE2000 colour difference of two colours (kL = kC = kH = 1).
double DeltaE2000(const CieLab& first, const CieLab& second);

// What a display shows for white (a gain of one on every channel) through
// `matrix`: the output taken as linear-light RGB with sRGB primaries, relative
// to the display's own white (so the neutral matrix gives L* 100, a* = b* = 0),
// in L*a*b* against D65.
CieLab WhiteThrough(const GainMatrix& matrix);
