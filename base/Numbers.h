#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "Text.h"

namespace ltk {

enum class NumberProblem { None, NotANumber, OutOfRange };

template <typename T>
struct ParsedNumber {
    T value{};
    NumberProblem problem = NumberProblem::NotANumber;
    explicit operator bool() const { return problem == NumberProblem::None; }
};

// The whole of `text` as one number, in the C locale's notation whatever the
// user's locale says: no blanks, no '+', nothing left over. `base` is for
// whole numbers only.
template <typename T>
ParsedNumber<T> ParseWholeText(std::string_view text, int base = 10) {
    ParsedNumber<T> parsed;
    if (text.empty()) return parsed;
    const char* end = text.data() + text.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        (void)base;
        result = std::from_chars(text.data(), end, parsed.value);
    } else {
        result = std::from_chars(text.data(), end, parsed.value, base);
    }
    if (result.ec == std::errc::result_out_of_range) {
        parsed.problem = NumberProblem::OutOfRange;
    } else if (result.ec == std::errc() && result.ptr == end) {
        parsed.problem = NumberProblem::None;
    }
    return parsed;
}

// The whole text as a number, or nullopt.
template <typename T>
std::optional<T> WholeNumber(std::string_view text, int base = 10) {
    const ParsedNumber<T> parsed = ParseWholeText<T>(text, base);
    if (!parsed) return std::nullopt;
    return parsed.value;
}

// Exactly out.size() numbers separated by blanks (spaces or tabs, any
// number of them, also around the list); false otherwise, `out` then
// partly written.
template <typename T>
bool ParseNumberList(std::string_view text, std::span<T> out) {
    size_t found = 0;
    text = Trim(text);
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of(" \t"), text.size());
        const std::optional<T> n = WholeNumber<T>(text.substr(0, end));
        if (!n || found == out.size()) return false;
        out[found++] = *n;
        text = Trim(text.substr(end));
    }
    return found == out.size();
}

}  // namespace ltk
