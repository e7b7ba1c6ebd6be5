#include <gtest/gtest.h>

#include <random>

#include "ColorConversions.h"

namespace {

// The printed values are exact decimals; the double arithmetic lands within a
// few ulps of them.
constexpr double kExact = 1e-9;
// Round-trip values are printed to six decimals.
constexpr double kSixDecimals = 5e-7;

void ExpectNear(const ColorTriple& actual, const ColorTriple& expected, double tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

struct ConversionCase {
    const char* name;
    ColorTriple rgb;
    ColorTriple ycbcr;      // forward result
    ColorTriple roundTrip;  // forward then inverse
};

const ConversionCase kCases[] = {
    {"white", {255, 255, 255}, {255, 0, 0}, {255, 255, 255}},
    {"red", {1024, 0, 0}, {306.176, -173.056, 512.0}, {1024.0, 0.139264, -0.479232}},
    {"green", {0, 1024, 0}, {601.088, -338.944, -429.056}, {-0.448512, 1024.03072, 0.479232}},
    {"blue", {0, 0, 1024}, {116.736, 512.0, -82.944}, {0.448512, -0.169984, 1024.0}},
};

TEST(ColorConversions, ForwardAndRoundTripGiveTheWorkedValues) {
    for (const ConversionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ColorTriple ycbcr{};
        ColorTriple back{};
        EXPECT_EQ(RgbToYCbCr(c.rgb, ycbcr), 0);
        ExpectNear(ycbcr, c.ycbcr, kExact);
        EXPECT_EQ(YCbCrToRgb(ycbcr, back), 0);
        ExpectNear(back, c.roundTrip, kSixDecimals);
    }
}

TEST(ColorConversions, WhiteComesBackExactly) {
    ColorTriple ycbcr{};
    ColorTriple back{};
    RgbToYCbCr(ColorTriple{255, 255, 255}, ycbcr);
    YCbCrToRgb(ycbcr, back);
    EXPECT_EQ(back, (ColorTriple{255, 255, 255}));
}

TEST(ColorConversions, RecordFormsMatchScalarFormsBitForBit) {
    const ColorTriple inputs[] = {{1024, 0, 0}, {12.5, -300.25, 7e5}, {-1, -2, -3}};
    for (const ColorTriple& in : inputs) {
        ColorTriple record{};
        ColorTriple scalar{};
        RgbToYCbCr(in, record);
        EXPECT_EQ(RgbToYCbCr(in[0], in[1], in[2], &scalar[0], &scalar[1], &scalar[2]), 0);
        EXPECT_EQ(record, scalar);

        YCbCrToRgb(in, record);
        EXPECT_EQ(YCbCrToRgb(in[0], in[1], in[2], &scalar[0], &scalar[1], &scalar[2]), 0);
        EXPECT_EQ(record, scalar);
    }
}

TEST(ColorConversions, NegativeInputsAreNotClamped) {
    // Both transforms are linear: a negated input gives the exactly negated output.
    for (const ConversionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ColorTriple negated{-c.rgb[0], -c.rgb[1], -c.rgb[2]};
        ColorTriple positive{};
        ColorTriple negative{};
        RgbToYCbCr(c.rgb, positive);
        RgbToYCbCr(negated, negative);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(negative[i], -positive[i]);

        YCbCrToRgb(c.rgb, positive);
        YCbCrToRgb(negated, negative);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(negative[i], -positive[i]);
    }
}

// Each product and each partial sum rounded to double on its own, left to right.
double Rounded(double x) {
    volatile double stored = x;
    return stored;
}
double Sum3(double a, double b, double c) { return Rounded(Rounded(Rounded(a) + Rounded(b)) + Rounded(c)); }

TEST(ColorConversions, RoundEveryProductAndSumLeftToRight) {
    // A fused multiply-add or a reordered sum shows up in the last bits of some
    // of these; the gains are pinned to those bits' consequences.
    std::mt19937_64 generator(20140915);
    std::uniform_real_distribution<double> value(-5000.0, 5000.0);
    for (int i = 0; i < 2000; ++i) {
        const double a = value(generator), b = value(generator), c = value(generator);
        SCOPED_TRACE(testing::Message() << a << ", " << b << ", " << c);
        ColorTriple out{};
        RgbToYCbCr(ColorTriple{a, b, c}, out);
        ASSERT_EQ(out[0], Sum3(0.299 * a, 0.587 * b, 0.114 * c));
        ASSERT_EQ(out[1], Sum3(-0.169 * a, -0.331 * b, 0.5 * c));
        ASSERT_EQ(out[2], Sum3(0.5 * a, -0.419 * b, -0.081 * c));
        YCbCrToRgb(ColorTriple{a, b, c}, out);
        ASSERT_EQ(out[0], Sum3(a, 0.0 * b, 1.402 * c));
        ASSERT_EQ(out[1], Sum3(a, -0.344 * b, -0.714 * c));
        ASSERT_EQ(out[2], Sum3(a, 1.772 * b, 0.0 * c));
    }
}

}  // namespace
