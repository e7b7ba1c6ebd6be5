/*
 * Derives the model's shared values from the white and ambient levels: both are clamped first, and
 * the terms are then computed from the clamped values.
 */
#include "AmbientModelParameters.h"

#include <cmath>

#include "AmbientModelConstants.h"

using namespace AmbientModel;

namespace {

// (L - 100) / 100 scaled by a per-100-units slope, evaluated as slope (L - 100) / 100.
double WhiteLevelTerm(double slope, double whiteLevel) {
    return slope * (whiteLevel - WhiteLevelSlopeBase) / WhiteLevelSlopeUnit;
}

}  // namespace

AmbientModelParameters ComputeAmbientModelParameters(double whiteLevel, double ambientLevel) {
    AmbientModelParameters p;

    double e = ambientLevel;
    // The floor of 1 keeps the logarithm at 0 or above; with the ceiling of 5000, s runs from 0 to
    // about 3.7.
    if (e < AmbientLevelLowerClamp) e = AmbientLevelLowerClamp;
    if (e > AmbientLevelUpperClamp) e = AmbientLevelUpperClamp;
    p.ambientLevel = e;
    p.logAmbient = static_cast<float>(std::log10(e));
    // Read back from the float, so the later terms use the rounded value.
    const double s = p.logAmbient;

    double l = whiteLevel;
    if (l > WhiteLevelUpperClamp) l = WhiteLevelUpperClamp;
    if (l < WhiteLevelLowerClamp) l = WhiteLevelLowerClamp;
    p.whiteLevel = l;

    p.exponent = static_cast<float>(ExponentConstant + ExponentPerLog * s - ExponentPerLogSquared * (s * s) +
                                    WhiteLevelTerm(ExponentWhiteSlope, l));
    p.chromaGain = static_cast<float>(ChromaGainConstant + ChromaGainPerLog * s);

    // At L = 300 this is 1 - 0.1 * 200 / 100 = 0.8; at 100 it is 1.
    p.lumaReduction = 1.0 - WhiteLevelTerm(LumaWhiteReduction, l);
    p.chromaScale = static_cast<double>(p.chromaGain) * (1.0 - WhiteLevelTerm(ChromaWhiteReduction, l));
    p.tilt = s * TiltFactor;
    return p;
}
