// ltkctl sim: drives the simulated display's file while programs run on it.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "CommandWords.h"
#include "Commands.h"
#include "Numbers.h"
#include "SimulationFile.h"

namespace {

constexpr const char* Usage = "usage: ltkctl sim set-light R G B W [--section N] [--file PATH]";

// Hands back kBadInput after printing to stderr, so a caller can report and leave in one `return
// Fail(...)`, and stdout carries nothing but the success line.
int Fail(const std::string& message) {
    std::fprintf(stderr, "ltkctl sim: %s\n", message.c_str());
    return kBadInput;
}

template <typename T>
std::optional<T> Whole(const std::string& text) {
    return ltk::WholeNumber<T>(text);
}

// Reads all the words before the simulation file is touched, so a bad word leaves it unchanged.
// Options and counts may stand in any order, and a repeated --section or --file replaces the
// earlier one. args[0] is the word set-light, so the loop starts at 1.
int SetLight(const std::vector<std::string>& args) {
    SensorCounts counts{};
    size_t given = 0;
    int section = 0;
    std::string file;
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first "--" ends the options; a second one is read as a count.
        if (a == "--" && !optionsEnded) {
            optionsEnded = true;
        } else if (!optionsEnded && a == "--display") {
            // Elsewhere --display K is a kept display, 1 the first; the file's
            // sections count every simulated display from 0.
            return Fail("--display numbers the kept displays; a section of the simulation file is chosen by "
                        "--section N ([DisplayN], 0 the first)\n" +
                        std::string(Usage));
        } else if (!optionsEnded && (a == "--section" || a == "--file")) {
            // The value is taken by position, whatever it looks like: in `--file --` the path is
            // "--" and the options go on.
            if (i + 1 >= args.size()) return Fail(a + " needs a value\n" + Usage);
            const std::string& value = args[++i];
            if (a == "--file") {
                file = value;
                continue;
            }
            const auto n = Whole<int>(value);
            if (!n || *n < 0) return Fail("'" + value + "' is not a section number (0, 1, ...)");
            section = *n;
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-' && !Whole<int>(a)) {
            // A dashed word that parses as an int, such as -5, is not caught here but falls
            // through to the count branch, whose message names the allowed range.
            return Fail("unknown option '" + a + "'\n" + Usage);
        } else {
            const auto n = Whole<uint16_t>(a);
            if (!n) return Fail("'" + a + "' is not a sensor count (0-65535)");
            // Checked before the store, so a fifth count cannot be written past the end of the
            // array.
            if (given == counts.size()) return Fail(std::string("give exactly four counts: R G B W\n") + Usage);
            counts[given++] = *n;
        }
    }
    if (given != counts.size()) return Fail(std::string("give exactly four counts: R G B W\n") + Usage);
    if (file.empty()) {
        // --file wins over the environment. An empty path counts as not given, and a variable that
        // is set but empty counts as unset.
        const char* env = std::getenv("DDCHELPER_SIMULATION");
        if (!env || !*env) return Fail("no simulation file: set DDCHELPER_SIMULATION or give --file PATH");
        file = env;
    }
    std::string error;
    if (!SetSimulatedLight(file, section, counts, &error)) return Fail(error);
    std::printf("%s [%s] Sensor=%u %u %u %u\n", file.c_str(), DisplaySectionName(section).c_str(), counts[0], counts[1],
                counts[2], counts[3]);
    return kDone;
}

}  // namespace

int RunSimCommand(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "set-light") return Fail(Usage);
    return SetLight(args);
}
