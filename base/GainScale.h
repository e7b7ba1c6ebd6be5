#pragma once

namespace ltk {

// The scale every colour gain is written on, in the adaptation model and in
// the display's matrix alike: this value is a gain of one.
inline constexpr double GainOfOne = 1024.0;

}  // namespace ltk
