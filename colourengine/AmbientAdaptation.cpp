/*
 * Turns a light sensor reading into a 3x3 gain matrix that adapts a display to the ambient light.
 * ComputeGainMatrix feeds one full-gain primary per channel to ComputeGainRow, which reduces the
 * sensor counts to ratios; AdaptPrimary then reshapes luma and chroma and tilts the result toward
 * the ambient colour.
 */
#include "AmbientAdaptation.h"

#include <cmath>

#include "AmbientModelConstants.h"
#include "AmbientModelParameters.h"
#include "GainScale.h"

using namespace AmbientModel;

int ComputeGainRow(ColorTriple& primary, double sensorRed, double sensorGreen, double sensorBlue, double whiteLevel,
                   double ambientLevel, double* outRed, double* outGreen, double* outBlue) {
    const double r = sensorRed / SensorChannelScale[0];
    const double g = sensorGreen / SensorChannelScale[1];
    const double b = sensorBlue / SensorChannelScale[2];
    // Dividing by the mean removes brightness and leaves only colour: counts of 100, 110 and 88
    // scale to 100 each, so the ratios are 1 and the tilt changes nothing.
    const double mean = (r + g + b) / 3.0;
    return AdaptPrimary(primary, r / mean, g / mean, b / mean, whiteLevel, ambientLevel, outRed, outGreen, outBlue);
}

int AdaptPrimary(ColorTriple& primary, double ratioRed, double ratioGreen, double ratioBlue, double whiteLevel,
                 double ambientLevel, double* outRed, double* outGreen, double* outBlue) {
    const AmbientModelParameters p = ComputeAmbientModelParameters(whiteLevel, ambientLevel);
    const double gamma = p.exponent;

    ColorTriple ycc;
    RgbToYCbCr(primary, ycc);
    const double y0 = ycc[0];
    const double cb = ycc[1];
    const double cr = ycc[2];

    // For the 1024-scale primaries c is about 2, so the blend pushes Y3 beyond
    // Y0, away from the curved luma; that is the model's behaviour, not limited.
    const double c = std::sqrt(cb * cb + cr * cr) / LumaScale;
    // The curve pivots on 255: a luma of 255 stays 255 whatever the exponent.
    const double y1 = LumaScale * std::pow(y0 / LumaScale, gamma);
    const double y2 = y1 * p.lumaReduction;
    const double y3 = c * y0 + (1.0 - c) * y2;

    ColorTriple adapted;
    YCbCrToRgb(ColorTriple{y3, p.chromaScale * cb, p.chromaScale * cr}, adapted);

    const double ratios[3] = {ratioRed, ratioGreen, ratioBlue};
    for (int i = 0; i < 3; ++i) {
        // Moves the channel's factor from 1 toward its ratio: a tilt of 0.157 and a ratio of 1.2
        // give 0.843 + 0.188 = 1.031.
        adapted[i] = ((1.0 - p.tilt) + p.tilt * ratios[i]) * adapted[i];
    }

    primary = adapted;
    *outRed = primary[0];
    *outGreen = primary[1];
    *outBlue = primary[2];
    return 0;
}

GainMatrix ComputeGainMatrix(double sensorRed, double sensorGreen, double sensorBlue, int whiteLevel,
                             int ambientLevel) {
    GainMatrix gains{};
    for (int i = 0; i < 3; ++i) {
        // AdaptPrimary overwrites its input, so each row starts from a fresh primary.
        ColorTriple primary{0.0, 0.0, 0.0};
        primary[i] = ltk::GainOfOne;
        ComputeGainRow(primary, sensorRed, sensorGreen, sensorBlue, static_cast<double>(whiteLevel),
                       static_cast<double>(ambientLevel), &gains[i][0], &gains[i][1], &gains[i][2]);
    }
    return gains;
}
