#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "AmbientAdaptation.h"

// The automatic mode's gains blended toward neutral: I + s (G - I) with s
// the percentage over 100, in gain space (ltk::GainOfOne is a gain of one).
// 100 gives the gains unchanged, 0 the neutral matrix.
GainMatrix BlendTowardNeutral(const GainMatrix& gains, int strengthPercent);

// One display's way from the matrix it shows to a new one. A target aimed
// at with a fade time is reached through a few intermediate matrices, each
// due at its own tick, every gain moving one way and the last step being the
// target itself; without a fade time, or while the display's matrix is not
// known, the target is one step due at once. Steps are taken in order and
// never closer together than the link's pace for writes.
// Times are ticks of a millisecond clock (unsigned differences).
class MatrixFade {
public:
    static constexpr int MinSteps = 3;
    static constexpr int MaxSteps = 20;
    // A fade aims at a step per this many milliseconds, within the bounds above.
    static constexpr uint32_t PreferredStepMs = 200;

    // `writePace`: milliseconds a write needs before the next one.
    explicit MatrixFade(uint32_t writePace) : writePace_(writePace) {}

    // Heads for `target`, from the matrix in force (a fade under way goes on
    // from the step written last).
    void Aim(const GainMatrix& target, uint32_t fadeMs, uint32_t now);
    // The display's matrix is no longer known (it went away, a write failed):
    // the steps still to come are dropped, and the next target goes at once.
    void Forget();

    bool Pending() const { return !steps_.empty(); }
    // Milliseconds from `now` until the next step may be written; 0 when due.
    uint32_t NextStepIn(uint32_t now) const;
    // The next step when it is due at `now`: it is then the matrix in force.
    std::optional<GainMatrix> TakeDueStep(uint32_t now);

    const std::optional<GainMatrix>& InForce() const { return inForce_; }
    // The matrix the steps lead to (the last target aimed at).
    const std::optional<GainMatrix>& Target() const { return target_; }

private:
    struct Step {
        uint32_t offset;  // ticks after start_
        GainMatrix matrix;
    };

    uint32_t writePace_;
    std::optional<GainMatrix> inForce_;
    std::optional<GainMatrix> target_;
    std::vector<Step> steps_;  // still to write, in order
    uint32_t start_ = 0;
    std::optional<uint32_t> lastWrite_;
};
