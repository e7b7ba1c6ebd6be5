// CIEDE2000 against the published test pairs, and the white a matrix leaves.
#include <gtest/gtest.h>

#include "ColorDifference.h"

namespace {

struct Pair {
    int number;  // in the published table
    CieLab first;
    CieLab second;
    double deltaE;
};

// From Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data, and mathematical
// observations" (2005), Table 1: the mean hue across 0/360 degrees (9 to 15),
// a neutral colour (7, 8), the hue rotation near blue (1 to 6), large
// differences (17 to 20), ordinary samples and near-black ones (25 to 34).
const Pair kPairs[] = {
    {1, {50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
    {4, {50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
    {7, {50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
    {8, {50.0, -1.0, 2.0}, {50.0, 0.0, 0.0}, 2.3669},
    {10, {50.0, 2.49, -0.001}, {50.0, -2.49, 0.001}, 7.1792},
    {11, {50.0, 2.49, -0.001}, {50.0, -2.49, 0.0011}, 7.2195},
    {14, {50.0, -0.001, 2.49}, {50.0, 0.001, -2.49}, 4.8045},
    {15, {50.0, -0.001, 2.49}, {50.0, 0.0011, -2.49}, 4.7461},
    {17, {50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
    {19, {50.0, 2.5, 0.0}, {56.0, -27.0, -3.0}, 31.9030},
    {25, {60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {29, {22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {31, {90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {34, {2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(ColorDifferenceTest, DeltaE2000MatchesThePublishedPairsBothWays) {
    for (const Pair& pair : kPairs) {
        EXPECT_NEAR(DeltaE2000(pair.first, pair.second), pair.deltaE, 5e-5) << "pair " << pair.number;
        EXPECT_NEAR(DeltaE2000(pair.second, pair.first), pair.deltaE, 5e-5) << "pair " << pair.number << " reversed";
    }
    EXPECT_EQ(DeltaE2000({50, 2.5, 0}, {50, 2.5, 0}), 0.0);
}

TEST(ColorDifferenceTest, WhiteThroughAMatrixIsItsColumnSumsInLab) {
    struct WhiteCase {
        const char* what;
        GainMatrix matrix;
        CieLab expected;
    };
    const WhiteCase cases[] = {
        {"neutral", {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}}, {100.0, 0.0, 0.0}},
        // Y = 1/2: L* = 116 * cbrt(1/2) - 16, still neutral.
        {"half of every channel", {{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}}, {76.069261, 0.0, 0.0}},
        // Only the columns' sums count: red and green mixed half and half is white again.
        {"red and green mixed", {{{512, 512, 0}, {512, 512, 0}, {0, 0, 1024}}}, {100.0, 0.0, 0.0}},
        // The start values of the diagnostics page: a little yellow.
        {"start gains",
         {{{1029.241467, 58.938891, 54.767136},
           {59.283603, 977.482739, 53.704224},
           {37.311467, 34.950388, 896.549826}}},
         {102.010096, 0.666275, 4.091007}},
    };
    for (const WhiteCase& c : cases) {
        const CieLab lab = WhiteThrough(c.matrix);
        EXPECT_NEAR(lab.L, c.expected.L, 1e-5) << c.what;
        EXPECT_NEAR(lab.a, c.expected.a, 1e-5) << c.what;
        EXPECT_NEAR(lab.b, c.expected.b, 1e-5) << c.what;
    }
}

}  // namespace
