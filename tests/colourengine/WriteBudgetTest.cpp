// The daily write budget: when fades give way to single writes, and how many
// steps the budget leaves the next fade.
#include <gtest/gtest.h>

#include <string>

#include "MatrixFade.h"
#include "WriteBudget.h"

namespace {

TEST(WriteBudgetTest, FadesGoAsSingleWritesOnceTodaysWritesReachTheBudget) {
    struct Case {
        uint64_t writesToday;
        int budget;
        bool reached;
        int stepLimit;
    };
    const Case cases[] = {
        {0, 0, false, MatrixFade::MaxSteps},  // no limit
        {1000000, 0, false, MatrixFade::MaxSteps},
        {0, 25, false, MatrixFade::MaxSteps},
        {10, 25, false, 15},  // what is left of the budget
        {24, 25, false, 1},   // one write left: the change's own
        {25, 25, true, 1},
        {26, 25, true, 1},  // the changes' own writes went past it
        {5000000000ull, 100000, true, 1},
        {99999, 100000, false, 1},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.writesToday) + " of " + std::to_string(c.budget);
        EXPECT_EQ(WriteBudgetReached(c.writesToday, c.budget), c.reached) << what;
        EXPECT_EQ(FadeStepLimit(c.writesToday, c.budget), c.stepLimit) << what;
    }
}

}  // namespace
