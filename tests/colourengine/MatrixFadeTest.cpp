// The steps of a fade between two matrices on a fake clock, sized by the
// change of the display's white, and the strength blend toward neutral.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ColorDifference.h"
#include "GainScale.h"
#include "MatrixFade.h"

namespace {

constexpr uint32_t kPace = 80;  // the link's settle pause after a write
const GainMatrix kNeutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};
// The gains of the diagnostics page's start values.
const GainMatrix kStartGains = {
    {{1029.241467, 58.938891, 54.767136}, {59.283603, 977.482739, 53.704224}, {37.311467, 34.950388, 896.549826}}};
// 350 lux under A: far from the start values, every gain moving.
const GainMatrix kWarm = {{{1240.5, 120.25, 10}, {80.5, 930, 12.75}, {20, 15.5, 700.125}}};
// Blue and green far down: more steps than any fade time allows.
const GainMatrix kFar = {{{1024, 0, 0}, {0, 700, 0}, {0, 0, 300}}};

struct Write {
    uint32_t at;
    GainMatrix matrix;
};

// Takes every step as soon as it is due, the clock moving 1 ms at a time
// from `from` (and `busyUntil` holding the caller back, as a sensor reading
// holds the loop), until none is left or `until` is reached.
std::vector<Write> TakeSteps(MatrixFade& fade, uint32_t from, uint32_t until, uint32_t busyUntil = 0) {
    std::vector<Write> writes;
    for (uint32_t now = from; now != until && fade.Pending(); ++now) {
        if (now < busyUntil) continue;
        if (const auto step = fade.TakeDueStep(now)) writes.push_back({now, *step});
    }
    return writes;
}

// Every gain of every write lies between `from` and `to` and moves toward
// `to` without turning back; the last write is `to` itself.
void ExpectOneWayTo(const GainMatrix& from, const GainMatrix& to, const std::vector<Write>& writes, const char* what) {
    ASSERT_FALSE(writes.empty()) << what;
    EXPECT_EQ(writes.back().matrix, to) << what;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) {
            const auto [low, high] = std::minmax(from[r][c], to[r][c]);
            double previous = from[r][c];
            for (const Write& write : writes) {
                const double gain = write.matrix[r][c];
                EXPECT_GE(gain, low) << what;
                EXPECT_LE(gain, high) << what;
                if (to[r][c] >= from[r][c])
                    EXPECT_GE(gain, previous) << what << " row " << r << " element " << c;
                else
                    EXPECT_LE(gain, previous) << what << " row " << r << " element " << c;
                previous = gain;
            }
        }
}

// A fade that knows the display's matrix: the first target went at once.
MatrixFade FadeShowing(const GainMatrix& shown, uint32_t now) {
    MatrixFade fade(kPace);
    fade.Aim(shown, 3000, now);
    EXPECT_EQ(fade.TakeDueStep(now), shown);
    return fade;
}

struct CountCase {
    uint32_t fadeMs;
    size_t writes;
    uint32_t lastAt;  // after the target was aimed at
};

TEST(MatrixFadeTest, StepsSpreadOverTheFadeTimeAtTheLinksPace) {
    const CountCase cases[] = {
        {1, 3, 240},  // three steps at the pace, not faster
        {100, 3, 240},    {500, 3, 500},    {600, 3, 600},      {1000, 5, 1000},
        {3000, 15, 3000}, {4000, 20, 4000}, {10000, 20, 10000},
    };
    for (const CountCase& c : cases) {
        const uint32_t start = 0xFFFFF000u;  // the tick wraps during the fade
        MatrixFade fade = FadeShowing(kNeutral, start - 1000);
        fade.Aim(kFar, c.fadeMs, start);
        const std::vector<Write> writes = TakeSteps(fade, start, start + 20000);
        const std::string what = std::to_string(c.fadeMs) + " ms";
        ASSERT_EQ(writes.size(), c.writes) << what;
        EXPECT_EQ(writes.back().at - start, c.lastAt) << what;
        EXPECT_GT(writes.front().at - start, 0u) << what << ": the first step is a step, not the jump";
        for (size_t i = 1; i < writes.size(); ++i) EXPECT_GE(writes[i].at - writes[i - 1].at, kPace) << what;
        ExpectOneWayTo(kNeutral, kFar, writes, what.c_str());
        EXPECT_FALSE(fade.Pending());
        EXPECT_EQ(fade.InForce(), kFar);
    }
}

// The white each write leaves on the display, one after the other, from `from`.
std::vector<double> WhiteStepsFrom(const GainMatrix& from, const std::vector<Write>& writes) {
    std::vector<double> steps;
    CieLab previous = WhiteThrough(from);
    for (const Write& write : writes) {
        const CieLab next = WhiteThrough(write.matrix);
        steps.push_back(DeltaE2000(previous, next));
        previous = next;
    }
    return steps;
}

double Largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

TEST(MatrixFadeTest, JustEnoughStepsThatNoneIsSeen) {
    struct SizeCase {
        const char* what;
        GainMatrix from;
        GainMatrix to;
        size_t writes;
    };
    const GainMatrix slightlyWarmer = {{{1024, 0, 0}, {0, 1020, 0}, {0, 0, 1010}}};
    const GainMatrix warmer = {{{1024, 0, 0}, {0, 1000, 0}, {0, 0, 980}}};
    const SizeCase cases[] = {
        {"the same matrix", kStartGains, kStartGains, 1},
        {"too small to be seen", kNeutral, slightlyWarmer, 1},
        {"just visible", kNeutral, warmer, 2},
        {"the start values from neutral", kNeutral, kStartGains, 5},
        {"far, yet within ten seconds' count", kStartGains, kWarm, 15},
    };
    for (const SizeCase& c : cases) {
        MatrixFade fade = FadeShowing(c.from, 0);
        fade.Aim(c.to, 10000, 1000);
        const std::vector<Write> writes = TakeSteps(fade, 1000, 20000);
        ASSERT_EQ(writes.size(), c.writes) << c.what;
        ExpectOneWayTo(c.from, c.to, writes, c.what);
        EXPECT_LE(Largest(WhiteStepsFrom(c.from, writes)), MatrixFade::UnseenStepDeltaE) << c.what;
        if (c.writes == 1) {
            EXPECT_EQ(writes[0].at, 1000u) << c.what << ": a change nobody sees goes at once";
            continue;
        }
        EXPECT_EQ(writes.back().at, 11000u) << c.what << ": spread over the fade time";
        // One step fewer would show.
        MatrixFade fewer = FadeShowing(c.from, 0);
        fewer.Aim(c.to, 10000, 1000, int(c.writes) - 1);
        const std::vector<Write> fewerWrites = TakeSteps(fewer, 1000, 20000);
        ASSERT_EQ(fewerWrites.size(), c.writes - 1) << c.what;
        EXPECT_GT(Largest(WhiteStepsFrom(c.from, fewerWrites)), MatrixFade::UnseenStepDeltaE) << c.what;
    }
}

TEST(MatrixFadeTest, TheFadeTimesCountOrTheStepLimitCapsTheSteps) {
    struct CapCase {
        uint32_t fadeMs;
        int stepLimit;
        size_t writes;
    };
    const CapCase cases[] = {
        {3000, MatrixFade::MaxSteps, 15},  // kFar needs more: its steps are then larger than unseen
        {10000, MatrixFade::MaxSteps, 20},
        {10000, 4, 4},
        {10000, 1, 1},  // as without a fade
        {10000, 0, 1},
    };
    for (const CapCase& c : cases) {
        const std::string what = std::to_string(c.fadeMs) + " ms, at most " + std::to_string(c.stepLimit);
        MatrixFade fade = FadeShowing(kNeutral, 0);
        fade.Aim(kFar, c.fadeMs, 1000, c.stepLimit);
        const std::vector<Write> writes = TakeSteps(fade, 1000, 20000);
        ASSERT_EQ(writes.size(), c.writes) << what;
        ExpectOneWayTo(kNeutral, kFar, writes, what.c_str());
        EXPECT_GT(Largest(WhiteStepsFrom(kNeutral, writes)), MatrixFade::UnseenStepDeltaE) << what;
        if (c.writes == 1) {
            EXPECT_EQ(writes[0].at, 1000u) << what;
        }
    }
    // A limit above the change's need changes nothing.
    MatrixFade fade = FadeShowing(kNeutral, 0);
    fade.Aim(kStartGains, 10000, 1000, 12);
    EXPECT_EQ(TakeSteps(fade, 1000, 20000).size(), 5u);
}

TEST(MatrixFadeTest, WithoutAFadeTimeOrAKnownMatrixTheTargetGoesAtOnce) {
    MatrixFade fresh(kPace);  // the program just started: what the display shows is not known
    fresh.Aim(kWarm, 3000, 500);
    EXPECT_EQ(fresh.NextStepIn(500), 0u);
    EXPECT_EQ(fresh.TakeDueStep(500), kWarm);
    EXPECT_FALSE(fresh.Pending());

    MatrixFade noFade = FadeShowing(kStartGains, 0);
    noFade.Aim(kWarm, 0, 10);  // even right after the last write: as without fades
    EXPECT_EQ(noFade.TakeDueStep(10), kWarm);

    MatrixFade returned = FadeShowing(kStartGains, 0);
    returned.Aim(kWarm, 3000, 100);
    ASSERT_TRUE(returned.TakeDueStep(400).has_value());
    returned.Forget();  // the display went away mid-fade
    EXPECT_FALSE(returned.Pending());
    returned.Aim(kNeutral, 3000, 5000);
    const std::vector<Write> writes = TakeSteps(returned, 5000, 9000);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].at, 5000u);
    EXPECT_EQ(writes[0].matrix, kNeutral);
}

TEST(MatrixFadeTest, ANewTargetMidFadeGoesOnFromTheMatrixInForce) {
    MatrixFade fade = FadeShowing(kStartGains, 0);
    fade.Aim(kWarm, 3000, 1000);
    const std::vector<Write> first = TakeSteps(fade, 1000, 2500);
    ASSERT_GE(first.size(), 3u);
    const GainMatrix inForce = first.back().matrix;
    EXPECT_EQ(fade.InForce(), inForce);

    fade.Aim(kNeutral, 1000, 2500);
    const std::vector<Write> second = TakeSteps(fade, 2500, 9000);
    EXPECT_EQ(second.size(), 5u);
    ExpectOneWayTo(inForce, kNeutral, second, "toward neutral from the step in force");
    EXPECT_GE(second.front().at - first.back().at, kPace);
}

TEST(MatrixFadeTest, ACallerHeldBackTakesEveryStepInOrderAtThePace) {
    MatrixFade fade = FadeShowing(kStartGains, 0);
    fade.Aim(kWarm, 1000, 1000);
    // Busy for half a second right when the first steps come due.
    const std::vector<Write> writes = TakeSteps(fade, 1000, 9000, 1500);
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[0].at, 1500u);
    for (size_t i = 1; i < writes.size(); ++i) EXPECT_GE(writes[i].at - writes[i - 1].at, kPace);
    EXPECT_LE(writes.back().at - 1000, 1000u + 500u);
    ExpectOneWayTo(kStartGains, kWarm, writes, "held back");
}

TEST(MatrixFadeTest, NextStepInTellsTheWaitAndNothingElseIsDue) {
    MatrixFade fade = FadeShowing(kStartGains, 0);
    fade.Aim(kWarm, 1000, 1000);
    EXPECT_EQ(fade.NextStepIn(1000), 200u);
    EXPECT_FALSE(fade.TakeDueStep(1199).has_value());
    EXPECT_EQ(fade.NextStepIn(1199), 1u);
    ASSERT_TRUE(fade.TakeDueStep(1200).has_value());
    EXPECT_EQ(fade.NextStepIn(1200), 200u);
    // Late by 250 ms: the next step is due now, the one after it at the pace.
    ASSERT_TRUE(fade.TakeDueStep(1650).has_value());
    EXPECT_EQ(fade.NextStepIn(1650), kPace);
}

TEST(StrengthBlendTest, BlendsTowardNeutralInGainSpace) {
    struct BlendCase {
        int percent;
        GainMatrix expected;
    };
    const BlendCase cases[] = {
        {100, kStartGains},
        {0, kNeutral},
        {50,
         {{{1026.6207335, 29.4694455, 27.383568},
           {29.6418015, 1000.7413695, 26.852112},
           {18.6557335, 17.475194, 960.274913}}}},
        {25,
         {{{1025.31036675, 14.73472275, 13.691784},
           {14.82090075, 1012.37068475, 13.426056},
           {9.32786675, 8.737597, 992.1374565}}}},
    };
    for (const BlendCase& c : cases) {
        const GainMatrix blended = BlendTowardNeutral(kStartGains, c.percent);
        for (size_t r = 0; r < 3; ++r)
            for (size_t col = 0; col < 3; ++col)
                EXPECT_NEAR(blended[r][col], c.expected[r][col], 1e-9) << c.percent << "% row " << r << " " << col;
    }
    // The ends are exact, not merely near: the defaults write what they did.
    EXPECT_EQ(BlendTowardNeutral(kStartGains, 100), kStartGains);
    EXPECT_EQ(BlendTowardNeutral(kStartGains, 0), kNeutral);
}

}  // namespace
