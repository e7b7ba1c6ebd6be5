/*
 * Turns a display's writes today into the step limit for its next fade.
 */
#include "WriteBudget.h"

#include <algorithm>

#include "MatrixFade.h"

bool WriteBudgetReached(uint64_t writesToday, int dailyBudget) {
    return dailyBudget > 0 && writesToday >= uint64_t(dailyBudget);
}

int FadeStepLimit(uint64_t writesToday, int dailyBudget) {
    if (dailyBudget <= 0) return MatrixFade::MaxSteps;
    if (WriteBudgetReached(writesToday, dailyBudget)) return 1;
    // The check above keeps this unsigned subtraction above zero: budget 50 with 45 written gives
    // 5.
    return int(std::min<uint64_t>(uint64_t(dailyBudget) - writesToday, MatrixFade::MaxSteps));
}
