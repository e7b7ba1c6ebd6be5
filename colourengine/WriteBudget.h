#pragma once

#include <cstdint>

// A display's daily write budget (0: none) against its writes today, matrix
// and brightness alike: both wear the same memory.

// Whether today's writes have reached the budget: from then until the next
// day every change goes as the one write it needs, never as a fade.
bool WriteBudgetReached(uint64_t writesToday, int dailyBudget);

// The most steps the next fade may take (MatrixFade::Aim's step limit): no
// more than the budget has left, and never less than the change's one write.
int FadeStepLimit(uint64_t writesToday, int dailyBudget);
