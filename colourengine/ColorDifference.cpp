/*
 * Measures how far apart two colours look. WhiteThrough turns a gain matrix into the L*a*b* colour
 * it gives white, and DeltaE2000 takes two such colours and returns one distance, 0 for equal
 * colours. Neither keeps state between calls, so a caller can try many candidate matrices in any
 * order.
 */
#include "ColorDifference.h"

#include <cmath>
#include <numbers>

#include "GainScale.h"

namespace {

constexpr double kPi = std::numbers::pi;

double Radians(double degrees) { return degrees * kPi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / kPi; }

// Hue angle in degrees, 0 to 360; 0 for a neutral colour.
double HueAngle(double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
}

// The chroma weight of CIEDE2000: C^7 / (C^7 + 25^7), under its root.
double ChromaWeight(double chroma) {
    const double c7 = std::pow(chroma, 7.0);
    return std::sqrt(c7 / (c7 + std::pow(25.0, 7.0)));
}

// sRGB primaries with the D65 white (IEC 61966-2-1), linear RGB to XYZ.
constexpr double kRgbToXyz[3][3] = {
    {0.4124, 0.3576, 0.1805},
    {0.2126, 0.7152, 0.0722},
    {0.0193, 0.1192, 0.9505},
};

// CIE's f of L*a*b*: a cube root, straight near black.
double LabF(double t) {
    // Both branches meet at t = delta^3, about 0.00886, where each gives 6/29, so the curve has no
    // jump.
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3.0 * delta * delta) + 4.0 / 29.0;
}

}  // namespace

double DeltaE2000(const CieLab& first, const CieLab& second) {
    // Sharma, Wu and Dalal (2005), equations 2 to 22.
    const double meanChroma = (std::hypot(first.a, first.b) + std::hypot(second.a, second.b)) / 2.0;
    // Stretches a near the neutral axis: g is 0.5 at zero chroma and falls toward 0 as chroma
    // grows.
    const double g = 0.5 * (1.0 - ChromaWeight(meanChroma));
    const double a1 = (1.0 + g) * first.a;
    const double a2 = (1.0 + g) * second.a;
    const double c1 = std::hypot(a1, first.b);
    const double c2 = std::hypot(a2, second.b);
    const double h1 = HueAngle(first.b, a1);
    const double h2 = HueAngle(second.b, a2);
    const bool neutral = c1 * c2 == 0.0;

    double dh = 0.0;
    if (!neutral) {
        dh = h2 - h1;
        // Takes the short way round the hue circle: hues 350 and 10 give -340, which becomes 20.
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dL = second.L - first.L;
    const double dC = c2 - c1;
    const double dH = 2.0 * std::sqrt(c1 * c2) * std::sin(Radians(dh / 2.0));

    const double meanL = (first.L + second.L) / 2.0;
    const double meanC = (c1 + c2) / 2.0;
    // A neutral colour has hue 0, so the plain sum is the other colour's hue.
    double meanH = h1 + h2;
    if (!neutral) {
        // Hues more than 180 apart are averaged across the 0/360 seam: 350 and 10 sum to 360, less
        // 360 and halved gives 0, not 180.
        if (std::abs(h1 - h2) <= 180.0)
            meanH = (h1 + h2) / 2.0;
        else
            meanH = (h1 + h2 < 360.0 ? h1 + h2 + 360.0 : h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(Radians(meanH - 30.0)) + 0.24 * std::cos(Radians(2.0 * meanH)) +
                     0.32 * std::cos(Radians(3.0 * meanH + 6.0)) - 0.20 * std::cos(Radians(4.0 * meanH - 63.0));
    // Peaks at 30 for a mean hue of 275 and fades away from it, so the chroma-hue cross term acts
    // mainly on blues.
    const double rotation = 30.0 * std::exp(-std::pow((meanH - 275.0) / 25.0, 2.0));
    const double rC = 2.0 * ChromaWeight(meanC);
    const double lFromMid = (meanL - 50.0) * (meanL - 50.0);
    const double sL = 1.0 + 0.015 * lFromMid / std::sqrt(20.0 + lFromMid);
    const double sC = 1.0 + 0.045 * meanC;
    const double sH = 1.0 + 0.015 * meanC * t;
    const double rT = -std::sin(Radians(2.0 * rotation)) * rC;

    const double l = dL / sL;
    const double c = dC / sC;
    const double h = dH / sH;
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

CieLab WhiteThrough(const GainMatrix& matrix) {
    // Row i is where input channel i goes, so white's output on channel j is
    // the sum of column j.
    double rgb[3] = {0.0, 0.0, 0.0};
    for (size_t j = 0; j < 3; ++j)
        for (size_t i = 0; i < 3; ++i) rgb[j] += matrix[i][j] / ltk::GainOfOne;
    double xyz[3] = {0.0, 0.0, 0.0};
    double white[3] = {0.0, 0.0, 0.0};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) {
            xyz[r] += kRgbToXyz[r][c] * rgb[c];
            // The row sums are the XYZ of RGB 1, 1, 1, the reference white divided out below.
            white[r] += kRgbToXyz[r][c];
        }
    const double fx = LabF(xyz[0] / white[0]);
    const double fy = LabF(xyz[1] / white[1]);
    const double fz = LabF(xyz[2] / white[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}
