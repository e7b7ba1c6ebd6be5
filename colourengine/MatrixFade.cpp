#include "MatrixFade.h"

#include <algorithm>

#include "ColorDifference.h"
#include "GainScale.h"

namespace {

double NeutralGain(size_t row, size_t column) { return row == column ? ltk::GainOfOne : 0.0; }

// Step k of `count` from `from` to `to`; the last is `to` itself.
GainMatrix StepOf(const GainMatrix& from, const GainMatrix& to, int k, int count) {
    if (k >= count) return to;
    GainMatrix step{};
    const double part = double(k) / count;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) {
            // Clamped, so that rounding never takes a gain past either end.
            const auto [low, high] = std::minmax(from[r][c], to[r][c]);
            step[r][c] = std::clamp(from[r][c] + part * (to[r][c] - from[r][c]), low, high);
        }
    return step;
}

}  // namespace

GainMatrix BlendTowardNeutral(const GainMatrix& gains, int strengthPercent) {
    // The ends are exact: the whole adaptation is the computed matrix itself.
    if (strengthPercent >= 100) return gains;
    GainMatrix blended{};
    const double s = std::max(strengthPercent, 0) / 100.0;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) {
            const double neutral = NeutralGain(r, c);
            blended[r][c] = s == 0.0 ? neutral : neutral + s * (gains[r][c] - neutral);
        }
    return blended;
}

int MatrixFade::MostSteps(uint32_t fadeMs) {
    return int(std::clamp<uint32_t>(fadeMs / PreferredStepMs, MinSteps, MaxSteps));
}

int MatrixFade::StepsUnseen(const GainMatrix& from, const GainMatrix& to, int limit) {
    const CieLab start = WhiteThrough(from);
    for (int count = 1; count < limit; ++count) {
        CieLab previous = start;
        bool unseen = true;
        for (int k = 1; k <= count && unseen; ++k) {
            const CieLab next = WhiteThrough(StepOf(from, to, k, count));
            unseen = DeltaE2000(previous, next) <= UnseenStepDeltaE;
            previous = next;
        }
        if (unseen) return count;
    }
    return std::max(limit, 1);
}

void MatrixFade::Aim(const GainMatrix& target, uint32_t fadeMs, uint32_t now, int stepLimit) {
    target_ = target;
    steps_.clear();
    start_ = now;
    const int count =
        fadeMs == 0 || !inForce_ ? 1 : StepsUnseen(*inForce_, target, std::min(MostSteps(fadeMs), stepLimit));
    if (count == 1) {
        steps_.push_back({0, target});
        return;
    }
    // A fade shorter than its steps need at the link's pace takes that long.
    const uint32_t span = std::max<uint32_t>(fadeMs, uint32_t(count) * writePace_);
    for (int k = 1; k <= count; ++k)
        steps_.push_back(
            {uint32_t(uint64_t(span) * uint32_t(k) / uint32_t(count)), StepOf(*inForce_, target, k, count)});
}

void MatrixFade::Forget() {
    inForce_.reset();
    steps_.clear();
}

uint32_t MatrixFade::NextStepIn(uint32_t now) const {
    if (steps_.empty()) return 0;
    const uint32_t sinceStart = now - start_;
    uint32_t wait = steps_.front().offset > sinceStart ? steps_.front().offset - sinceStart : 0;
    if (lastWrite_) {
        const uint32_t sinceWrite = now - *lastWrite_;
        if (sinceWrite < writePace_) wait = std::max(wait, writePace_ - sinceWrite);
    }
    return wait;
}

std::optional<GainMatrix> MatrixFade::TakeDueStep(uint32_t now) {
    if (steps_.empty()) return std::nullopt;
    // A matrix due at once (no fade) does not wait for the pace: it is what
    // a mode writes without a fade time.
    const bool atOnce = steps_.front().offset == 0;
    if (!atOnce && NextStepIn(now) != 0) return std::nullopt;
    inForce_ = steps_.front().matrix;
    steps_.erase(steps_.begin());
    lastWrite_ = now;
    return inForce_;
}
