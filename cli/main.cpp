// ltkctl: the command-line companion of Lumen Tone Keeper.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectVersion.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    const char* usage;
};

constexpr Command kCommands[] = {
    {"list", RunListCommand, "list                      displays found, and which one would be driven"},
    {"edid", RunEdidCommand, "edid FILE                 decode an EDID file (raw binary or hex text)"},
    {"sensor", RunSensorCommand, "sensor                    one ambient light reading: R G B W"},
    {"gains", RunGainsCommand, "gains [--bytes] R G B WHITE LUX   colour gain rows for these light values"},
    {"sim", RunSimCommand, "sim set-light R G B W [--display N]   change the simulated room light"},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: ltkctl COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %s\n", c.usage);
    std::fprintf(out, "\nExit status: 0 done, 1 no result, 2 bad arguments or unreadable input.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("ltkctl %s\n", LTK_VERSION);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name == c.name) return c.run(args);
    }
    std::fprintf(stderr, "ltkctl: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
