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
// at with a fade time is reached through as few intermediate matrices as
// keep every step below what the eye sees, each due at its own tick, every
// gain moving one way and the last step being the target itself; a change
// too small to be seen goes at once, as does a target aimed at without a
// fade time or while the display's matrix is not known. Steps are taken in
// order and never closer together than the link's pace for writes.
// Times are ticks of a millisecond clock (unsigned differences).
class MatrixFade {
public:
    // The most steps a fade may take: one per PreferredStepMs of its time,
    // within these bounds. Fewer when fewer keep every step unseen.
    static constexpr int MinSteps = 3;
    static constexpr int MaxSteps = 20;
    static constexpr uint32_t PreferredStepMs = 200;
    // The largest change of the display's white (CIEDE2000) one step may
    // make. 1.0 is the just-noticeable difference CIEDE2000 was scaled to:
    // two whites side by side that differ by less look the same to most
    // observers. A step is seen one after the other, not side by side, which
    // the eye judges less keenly, so steps of this size pass unseen with a
    // margin; a larger value would let a fade's steps show as jumps, a
    // smaller one would spend writes on differences nobody sees.
    static constexpr double UnseenStepDeltaE = 1.0;

    // `writePace`: milliseconds a write needs before the next one.
    explicit MatrixFade(uint32_t writePace) : writePace_(writePace) {}

    // Heads for `target`, from the matrix in force (a fade under way goes on
    // from the step written last), in no more than `stepLimit` steps (the
    // display's write budget; 1 sends the target at once).
    void Aim(const GainMatrix& target, uint32_t fadeMs, uint32_t now, int stepLimit = MaxSteps);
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

    // The most steps a fade of `fadeMs` may take.
    static int MostSteps(uint32_t fadeMs);
    // How many steps, at most `limit`, take `from` to `to` so that no step
    // changes the display's white by more than UnseenStepDeltaE; `limit`
    // when even that many cannot.
    static int StepsUnseen(const GainMatrix& from, const GainMatrix& to, int limit);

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
