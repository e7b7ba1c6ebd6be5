#pragma once

#include "ColorConversions.h"

// The fixed numbers of the ambient adaptation model, each named once.
namespace AmbientModel {

// Divisors for the sensor's red, green and blue counts before they are compared.
inline constexpr ColorTriple SensorChannelScale{1.0, 1.1, 0.88};

inline constexpr double AmbientLevelLowerClamp = 1.0;
inline constexpr double AmbientLevelUpperClamp = 5000.0;
inline constexpr double WhiteLevelUpperClamp = 300.0;
inline constexpr double WhiteLevelLowerClamp = 100.0;

// The white-level terms all work "per 100 units of L above 100".
inline constexpr double WhiteLevelSlopeBase = 100.0;
inline constexpr double WhiteLevelSlopeUnit = 100.0;

// Exponent of the luma curve: constant + s term - s^2 term + white-level slope.
inline constexpr double ExponentConstant = 1.0957;
inline constexpr double ExponentPerLog = 0.0168;
inline constexpr double ExponentPerLogSquared = 0.0351;
inline constexpr double ExponentWhiteSlope = 0.2;

// Chroma gain: constant + s term.
inline constexpr double ChromaGainConstant = 0.9717;
inline constexpr double ChromaGainPerLog = 0.0008;

// Normalises Y and the chroma magnitude.
inline constexpr double LumaScale = 255.0;

inline constexpr double LumaWhiteReduction = 0.1;
inline constexpr double ChromaWhiteReduction = 0.08;

// The tilt toward the ambient colour is s / 12.72, computed as s times this
// double so that every build gives the same bits.
inline constexpr double TiltFactor = 0.07861635220125786;

}  // namespace AmbientModel
