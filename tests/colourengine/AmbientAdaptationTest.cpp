/*
 * Pins the ambient colour adaptation to worked numbers, from the whole 3x3 gain matrix down to the
 * model parameters behind it. One shared table of sensor readings and levels drives the matrix
 * test, and its first entry is used again to tie the row function to the matrix. Other tests cover
 * the level limits, negative gains and repeatability. Most comparisons are exact; tolerances
 * appear only where the expected numbers were themselves rounded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "AmbientAdaptation.h"
#include "AmbientModelParameters.h"

namespace {

// Gains are shown with six decimals ("%f"); the worked values must match that text.
std::string SixDecimals(double value) {
    // "%f" can print over 300 characters for a huge double; snprintf cuts the text at 63, so such
    // a gain fails the comparison instead of overrunning the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

struct GainCase {
    const char* name;
    double red, green, blue;
    // The ambient level counts tenths of a lux: the 350 lux preset passes 3500, the 1 lux preset
    // 10.
    int whiteLevel, ambientLevel;
    const char* rows[3][3];
};

const GainCase kGainCases[] = {
    {"diagnostics page start values",
     1436,
     1249,
     677,
     200,
     254,
     {{"1029.241467", "58.938891", "54.767136"},
      {"59.283603", "977.482739", "53.704224"},
      {"37.311467", "34.950388", "896.549826"}}},
    {"preset D65 at 350 lux",
     1000,
     1000,
     1000,
     200,
     3500,
     {{"984.712979", "68.797046", "72.644160"},
      {"173.644531", "1061.075748", "181.030090"},
      {"16.958521", "15.995234", "965.813784"}}},
    {"preset A at 1 lux",
     1429,
     1001,
     569,
     200,
     10,
     {{"999.758544", "50.244694", "48.653978"},
      {"-35.739919", "876.109507", "-32.796937"},
      {"47.507933", "45.075056", "935.221553"}}},
    {"neutral ratios, no tilt, no white-level reduction",
     1,
     1.1,
     0.88,
     100,
     1,
     {{"997.633664", "2.748174", "2.147181"},
      {"-42.246319", "953.240164", "-41.344830"},
      {"12.436144", "11.835151", "1007.021138"}}},
};

TEST(ComputeGainMatrix, GivesTheWorkedRowsToSixDecimals) {
    for (const GainCase& c : kGainCases) {
        SCOPED_TRACE(c.name);
        const GainMatrix gains = ComputeGainMatrix(c.red, c.green, c.blue, c.whiteLevel, c.ambientLevel);
        for (int row = 0; row < 3; ++row) {
            for (int element = 0; element < 3; ++element) {
                // The left side is a std::string, so the characters are compared, not the
                // pointers.
                EXPECT_EQ(SixDecimals(gains[row][element]), c.rows[row][element])
                    << "row " << row << " element " << element;
            }
        }
    }
}

TEST(ComputeGainRow, LeavesTheResultInThePrimaryAndTheOutputs) {
    // Depends on the table's order: entry 0 supplies the inputs here.
    const GainCase& c = kGainCases[0];
    const GainMatrix gains = ComputeGainMatrix(c.red, c.green, c.blue, c.whiteLevel, c.ambientLevel);
    for (int row = 0; row < 3; ++row) {
        ColorTriple primary{0, 0, 0};
        // Row n is what a primary with 1024 in channel n alone turns into. The call overwrites the
        // triple, so each row needs a fresh one.
        primary[row] = 1024;
        GainRow out{};
        EXPECT_EQ(
            ComputeGainRow(primary, c.red, c.green, c.blue, c.whiteLevel, c.ambientLevel, &out[0], &out[1], &out[2]),
            0);
        EXPECT_EQ(out, gains[row]);
        EXPECT_EQ(primary, gains[row]);
    }
}

TEST(AdaptPrimary, TakesTheNormalisedSensorRatios) {
    // Sensor (1436, 1249, 677) scaled by (1, 1.1, 0.88) and divided by their
    // mean gives w = (1.289522, 1.019633, 0.690845); fed directly, those
    // ratios give the same red row (up to their six-decimal rounding).
    ColorTriple primary{1024, 0, 0};
    GainRow out{};
    // The ratios come from 1436, 1249 / 1.1 = 1135.4545 and 677 / 0.88 = 769.3182, whose mean is
    // 1113.5909; 1436 / 1113.5909 = 1.289522. They add up to 3.
    EXPECT_EQ(AdaptPrimary(primary, 1.289522, 1.019633, 0.690845, 200, 254, &out[0], &out[1], &out[2]), 0);
    // Ratios rounded to six decimals can shift a gain near 1000 by some 1e-4, so the match can't
    // be as tight as in the matrix test.
    EXPECT_NEAR(out[0], 1029.241467, 1e-3);
    EXPECT_NEAR(out[1], 58.938891, 1e-3);
    EXPECT_NEAR(out[2], 54.767136, 1e-3);
    EXPECT_EQ(primary, out);
}

struct ParameterCase {
    double ambientLevel;
    // These are logAmbient, exponent, chromaGain and tilt, in that order. For level 254, s =
    // log10(254) = 2.404834 and k = 2.404834 * 0.078616 = 0.189059; at level 1 the log is 0, and
    // so is the tilt.
    double s, gamma, kappa, k;
};

// At white level 200; gamma and kappa are given before their rounding to float.
const ParameterCase kParameterCases[] = {
    {1, 0, 1.2957, 0.9717, 0},
    {10, 1, 1.2774, 0.9725, 0.078616},
    {254, 2.404834, 1.133110, 0.973624, 0.189059},
    {640, 2.806180, 1.066444, 0.973945, 0.220612},
    {3500, 3.544068, 0.914370, 0.974535, 0.278622},
    {5000, 3.698970, 0.877591, 0.974659, 0.290800},
};

TEST(AmbientModelParameters, MatchTheWorkedTableAtWhiteLevel200) {
    // Half a unit of the sixth decimal: the table's precision.
    constexpr double tolerance = 5e-7;
    for (const ParameterCase& c : kParameterCases) {
        SCOPED_TRACE(c.ambientLevel);
        const AmbientModelParameters p = ComputeAmbientModelParameters(200, c.ambientLevel);
        EXPECT_NEAR(p.logAmbient, c.s, tolerance);
        EXPECT_NEAR(p.exponent, c.gamma, tolerance);
        EXPECT_NEAR(p.chromaGain, c.kappa, tolerance);
        EXPECT_NEAR(p.tilt, c.k, tolerance);
    }
}

TEST(AmbientModelParameters, TiltUsesTheLogRoundedToFloat) {
    // k is s (a float) times the fixed factor, not log10(E) / 12.72 in doubles.
    const AmbientModelParameters p = ComputeAmbientModelParameters(200, 254);
    EXPECT_EQ(p.logAmbient, static_cast<float>(std::log10(254.0)));
    EXPECT_EQ(p.tilt, static_cast<double>(p.logAmbient) * 0.07861635220125786);
    // Shows that 254 is an input where the float rounding matters; otherwise the equality above
    // would hold for either way of computing the tilt.
    EXPECT_NE(p.tilt, std::log10(254.0) * 0.07861635220125786);
}

struct ClampCase {
    int whiteLevel, ambientLevel;
    int clampedWhite, clampedAmbient;
};

TEST(ComputeGainMatrix, ClampsAmbientAndWhiteLevels) {
    const ClampCase cases[] = {
        {200, 0, 200, 1},    {200, -40, 200, 1},    {200, 100000, 200, 5000},  {50, 254, 100, 254},
        {-7, 254, 100, 254}, {1000, 254, 300, 254}, {1000, 100000, 300, 5000}, {50, 0, 100, 1},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "L " << c.whiteLevel << ", E " << c.ambientLevel);
        // No gains are listed here: an out-of-range pair must give exactly the matrix of its limit
        // pair. White is held to 100..300 and ambient to 1..5000, so (50, 0) acts as (100, 1).
        EXPECT_EQ(ComputeGainMatrix(1436, 1249, 677, c.whiteLevel, c.ambientLevel),
                  ComputeGainMatrix(1436, 1249, 677, c.clampedWhite, c.clampedAmbient));
    }
    // Inside the limits the levels do act.
    EXPECT_NE(ComputeGainMatrix(1436, 1249, 677, 200, 4999), ComputeGainMatrix(1436, 1249, 677, 200, 5000));
    // One unit inside the lower white limit must already change the matrix, which a limit set too
    // high would hide.
    EXPECT_NE(ComputeGainMatrix(1436, 1249, 677, 101, 254), ComputeGainMatrix(1436, 1249, 677, 100, 254));
}

TEST(ComputeGainMatrix, NegativeResultsAreNotClamped) {
    // Low light under illuminant A pulls the green row's off-diagonal gains below zero.
    const GainMatrix gains = ComputeGainMatrix(1429, 1001, 569, 200, 10);
    // The worked table has -35.739919 here and -32.796937 for the other one.
    EXPECT_LT(gains[1][0], 0);
    EXPECT_LT(gains[1][2], 0);
}

TEST(ComputeGainMatrix, SameInputsGiveTheSameBits) {
    const GainMatrix first = ComputeGainMatrix(1436, 1249, 677, 200, 254);
    for (int i = 0; i < 100; ++i) {
        // Other evaluations in between must leave nothing behind.
        ComputeGainMatrix(1000 + i, 1000, 1000, 100 + i, 3500 - i);
        // Compares all nine gains exactly and stops at the first round that differs.
        ASSERT_EQ(ComputeGainMatrix(1436, 1249, 677, 200, 254), first);
    }
}

}  // namespace
