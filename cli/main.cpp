// ltkctl: the command-line companion of Lumen Tone Keeper.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommandWords.h"
#include "Commands.h"
#include "ProjectVersion.h"

namespace {

// One row of the command table. `name` must match the first word exactly, `run` gets the words
// after it, and its return value becomes the exit status of the process. The two texts serve only
// the help output.
struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    const char* synopsis;
    const char* summary;
};

// Dispatch, the command list and the per-command help all read this table, so a new row is enough
// for all three. Rows are printed in this order. The option list in PrintUsage and the command
// names in kExitStatus are written by hand and have to be kept in step.
constexpr Command kCommands[] = {
    {"status", RunStatusCommand, "status", "what the running program is doing"},
    {"mode", RunModeCommand, "mode auto|manual|disabled", "switch the running program's color mode"},
    {"preset", RunPresetCommand, "preset N", "apply manual preset N (1 to 9, in the tray menu's order)"},
    {"brightness", RunBrightnessCommand, "brightness N [--display K]",
     "set the brightness of every kept display, or of kept display K (VCP 0x10, 0 to 255)"},
    {"neutral", RunNeutralCommand, "neutral", "send the neutral color matrix (undo a tint)"},
    {"show", RunShowCommand, "show", "show the running program's window"},
    {"transition", RunTransitionCommand, "transition MS", "fade each new color in over MS milliseconds (0 to 10000)"},
    {"strength", RunStrengthCommand, "strength PERCENT", "how strongly the automatic mode follows the room (0 to 100)"},
    {"list", RunListCommand, "list", "displays found, and the kept ones numbered (1 the first)"},
    {"edid", RunEdidCommand, "edid FILE", "decode an EDID file (raw binary or hex text)"},
    {"sensor", RunSensorCommand, "sensor", "one ambient light reading: R G B W"},
    {"gains", RunGainsCommand, "gains [--bytes] R G B WHITE LUX", "color gain rows for these light values"},
    {"sim", RunSimCommand, "sim set-light R G B W [--section N] [--file PATH]", "change the simulated room light"},
};

// Shared by the general and the per-command help. Both pass it as a %s argument, not as part of
// the format, so a percent sign in it would print as it stands.
constexpr const char* kExitStatus = "Exit status: 0 done, 1 no result (no complete reading, no Velk display, the\n"
                                    "display did not answer), 2 bad arguments or unreadable input, 3 Lumen Tone\n"
                                    "Keeper is not running (mode, preset, show, status, transition, strength)\n"
                                    "or has taken its bus name and did not answer within 10 s.\n";

// The caller picks the stream: stdout when help was asked for, stderr when it follows a mistake,
// so that piped output stays free of it.
void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: ltkctl COMMAND [ARGS]\n       ltkctl --help | --version\n\ncommands:\n");
    // The synopsis is padded to 50 columns. The longest one, that of sim, has 49 characters; one
    // beyond 50 would push its summary out of line.
    for (const Command& c : kCommands) std::fprintf(out, "  %-50s %s\n", c.synopsis, c.summary);
    std::fprintf(out,
                 "\noptions:\n"
                 "  --help, -h        this text; after a command, that command's usage\n"
                 "  --version         the version of ltkctl\n"
                 "  --bytes           gains: print the color matrix message instead of the rows\n"
                 "  --display K       brightness: kept display K (1 the first, as status and list)\n"
                 "  --section N       sim: the simulation file's section [DisplayN], 0 the first\n"
                 "  --file PATH       sim: the simulation file (default: $DDCHELPER_SIMULATION)\n"
                 "  --                end of the options: the words after it are arguments\n"
                 "\nmode, preset, show, status, transition and strength go through the running tray\n"
                 "program; brightness and neutral too when it runs, and the display directly when it\n"
                 "does not.\n\n%s",
                 kExitStatus);
}

void PrintCommandUsage(const Command& c) {
    std::printf("usage: ltkctl %s\n  %s\n\n%s", c.synopsis, c.summary, kExitStatus);
}

// --help or -h among a command's words, before any "--".
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        // Words after "--" are arguments, so `ltkctl edid -- --help` passes --help on to the
        // command instead of printing the usage.
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return kBadInput;
    }
    // argv[1] exists here because the check above has returned for argc below 2.
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return kDone;
    }
    if (name == "--version") {
        std::printf("ltkctl %s\n", LTK_VERSION);
        return kDone;
    }
    // With no words after the command both pointers are equal and the vector is empty, so a
    // command has to cope with empty args.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        // Asked before the command runs, so `ltkctl brightness 20 --help` prints the usage and
        // leaves the display alone.
        if (AsksForHelp(args)) {
            PrintCommandUsage(c);
            return kDone;
        }
        return c.run(args);
    }
    // A leading dash changes only the wording of the message; both cases end with the same exit
    // status.
    std::fprintf(stderr, "ltkctl: unknown %s '%s'\n", name.starts_with('-') ? "option" : "command", name.c_str());
    PrintUsage(stderr);
    return kBadInput;
}
