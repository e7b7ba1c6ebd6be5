#pragma once

#include <string>
#include <vector>

// ltkctl's exit statuses, as Commands.h describes them.
constexpr int kDone = 0;
constexpr int kNoResult = 1;
constexpr int kBadInput = 2;
constexpr int kNotRunning = 3;

// The words of a command without the first "--", which ends its options (a
// later "--" is a word like any other).
inline std::vector<std::string> Operands(const std::vector<std::string>& args) {
    std::vector<std::string> operands = args;
    for (auto it = operands.begin(); it != operands.end(); ++it) {
        if (*it == "--") {
            operands.erase(it);
            break;
        }
    }
    return operands;
}
