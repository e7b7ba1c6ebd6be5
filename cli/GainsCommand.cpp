// ltkctl gains: the three colour gain rows for one set of light values,
// computed as the diagnostics page's Get computes them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "AmbientAdaptation.h"
#include "CommandWords.h"
#include "Commands.h"
#include "GainScale.h"
#include "Numbers.h"
#include "VendorCommands.h"

namespace {

// Ends in its own newline, so messages that append it through %s add none after it.
constexpr const char* kUsage = "usage: ltkctl gains [--bytes] R G B WHITE LUX\n";

// The three colours may have fractions, while the two levels must be whole numbers. The values are
// filled in only after all five have parsed, so a caller never gets a partly filled set.
struct GainsArguments {
    bool bytes = false;
    double red = 0, green = 0, blue = 0;
    int whiteLevel = 0;
    int ambientLevel = 0;
};

void ReportBadArgument(const char* name, const std::string& text, const char* problem) {
    std::fprintf(stderr, "ltkctl gains: %s %s: '%s'\n", name, problem, text.c_str());
}

// The whole text must be the number, in the C locale's notation whatever the
// user's locale says.
template <typename Number>
std::optional<Number> ParseWholeText(const char* name, const std::string& text, const char* notANumber) {
    const ltk::ParsedNumber<Number> parsed = ltk::ParseWholeText<Number>(text);
    switch (parsed.problem) {
    case ltk::NumberProblem::None:
        return parsed.value;
    case ltk::NumberProblem::OutOfRange:
        ReportBadArgument(name, text, "is out of range");
        break;
    case ltk::NumberProblem::NotANumber:
        ReportBadArgument(name, text, notANumber);
        break;
    }
    // Reached only from the two failing cases, after their message is printed; callers pass the
    // empty result on without reporting again.
    return std::nullopt;
}

// Every value is a count or a level of light: none is below 0.
template <typename Number>
std::optional<Number> NotNegative(const char* name, const std::string& text, std::optional<Number> value) {
    // An empty value means an earlier step has already reported the problem, so it passes through
    // without a second message.
    if (value && *value < 0) {
        ReportBadArgument(name, text, "is below 0");
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseNumber(const char* name, const std::string& text) {
    const std::optional<double> value = ParseWholeText<double>(name, text, "is not a number");
    // Tested before the sign because a NaN compares false with 0 and would pass as not negative; a
    // negative infinity is also reported here, as not finite.
    if (value && !std::isfinite(*value)) {
        ReportBadArgument(name, text, "is not a finite number");
        return std::nullopt;
    }
    return NotNegative(name, text, value);
}

std::optional<int> ParseWholeNumber(const char* name, const std::string& text) {
    return NotNegative(name, text, ParseWholeText<int32_t>(name, text, "is not a whole number"));
}

// nullopt after a message on stderr; the caller exits with status 2.
std::optional<GainsArguments> ParseGainsArguments(const std::vector<std::string>& args) {
    // Sorts the words into options and values first, then converts the values. --bytes may stand
    // anywhere before a "--", even between two numbers.
    GainsArguments parsed;
    std::vector<std::string> values;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded) {
            values.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--bytes") {
            parsed.bytes = true;
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::fprintf(stderr, "ltkctl gains: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return std::nullopt;
        } else {
            // A word with a single dash lands here too, so -5 goes to the number parser and is
            // refused as below 0, not as an unknown option.
            values.push_back(arg);
        }
    }
    if (values.size() != 5) {
        std::fprintf(stderr, "ltkctl gains: expected 5 values, got %zu\n%s", values.size(), kUsage);
        return std::nullopt;
    }
    // Each value is parsed only if the one before it succeeded, so just the first bad one is
    // reported. With "1 x y 4 5", G is named and B is never looked at.
    const auto red = ParseNumber("R", values[0]);
    const auto green = red ? ParseNumber("G", values[1]) : std::nullopt;
    const auto blue = green ? ParseNumber("B", values[2]) : std::nullopt;
    const auto white = blue ? ParseWholeNumber("WHITE", values[3]) : std::nullopt;
    const auto lux = white ? ParseWholeNumber("LUX", values[4]) : std::nullopt;
    // The chain makes lux present only when the other four are, so this one test covers all five
    // dereferences below.
    if (!lux) return std::nullopt;
    parsed.red = *red;
    parsed.green = *green;
    parsed.blue = *blue;
    parsed.whiteLevel = *white;
    parsed.ambientLevel = *lux;
    return parsed;
}

bool AllFinite(const GainMatrix& gains) {
    for (const GainRow& row : gains) {
        for (double v : row) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

void PrintRows(const GainMatrix& gains) {
    for (const GainRow& row : gains) {
        std::printf("RGain = %f, GGain = %f, BGain = %f\n", row[0], row[1], row[2]);
    }
}

void PrintMatrixMessage(const GainMatrix& gains) {
    uint8_t message[ColorMatrixMessageLength] = {};
    // Uses the same scale that the neutral command passes to SendColorMatrix.
    EncodeColorMatrix(gains, ltk::GainOfOne, message);
    for (int i = 0; i < ColorMatrixMessageLength; ++i) {
        // The space goes before every byte but the first, which leaves none at the end of the
        // line; a byte of 12 prints as 0C.
        std::printf(i == 0 ? "%02X" : " %02X", message[i]);
    }
    std::printf("\n");
}

}  // namespace

// Works from its arguments alone: it opens no monitor link and makes no bus call.
int RunGainsCommand(const std::vector<std::string>& args) {
    const std::optional<GainsArguments> parsed = ParseGainsArguments(args);
    if (!parsed) return kBadInput;

    const GainMatrix gains =
        ComputeGainMatrix(parsed->red, parsed->green, parsed->blue, parsed->whiteLevel, parsed->ambientLevel);
    // Only a zero (scaled) sum of R, G and B gets here: the colour ratios divide by it.
    if (!AllFinite(gains)) {
        // Refused before either kind of output starts, so a failed command leaves standard output
        // empty.
        std::fprintf(stderr, "ltkctl gains: R, G and B give no finite gains (their scaled sum is zero)\n");
        return kBadInput;
    }
    if (parsed->bytes) {
        PrintMatrixMessage(gains);
    } else {
        PrintRows(gains);
    }
    return kDone;
}
