/*
 * Starts ltkctl as a child process and checks its exit status, stdout and stderr, then checks what
 * the bash completion offers. The ltkctl runs here go through RunWithoutProgram, which points the
 * session bus at a dead address, so the results do not depend on a program that happens to be
 * running. Tests that write to a display put a simulation file in a temporary folder, pass its
 * path along and read back the .state file beside it. The expected statuses are 0 for success, 1
 * when the display part fails, 2 for wrong arguments and 3 when the program is needed but not
 * running.
 */
#include <gtest/gtest.h>

#include "LtkctlRunner.h"
#include "ProjectVersion.h"
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends with a newline so that a test can append further keys, such as FailWrites=1, and have them
// land in [Display0].
const std::string kVelkDisplay = "[Display0]\nMonitorName=Velk VX27\nSensor=1436 1249 677 254\n";
// A bus address where nothing listens: no session bus, so no running program.
const std::string kNoBus = "unix:path=/nonexistent/ltkctl-test-bus";

// ltkctl without a session bus (hence without the program), on `simulation`.
LtkctlRun RunWithoutProgram(const std::vector<std::string>& words, const std::string& simulation = "") {
    // An empty `simulation` removes the variable instead of setting it to "", so a value inherited
    // from the developer's shell cannot leak into the run. DISPLAY is removed for the same reason.
    return RunLtkctl(
        words, {{"DBUS_SESSION_BUS_ADDRESS", kNoBus},
                {"DISPLAY", std::nullopt},
                {"DDCHELPER_SIMULATION", simulation.empty() ? std::nullopt : std::optional<std::string>(simulation)}});
}

// The simulated displays record what they received beside the simulation file, under its name plus
// ".state": sim.ini gives sim.ini.state.
std::string StateOf(const std::string& simulation) { return ReadText(simulation + ".state"); }

// All these words are valid, so the only thing left to fail is reaching the program, which has a
// status of its own, 3.
TEST(LtkctlWithoutProgram, CommandsOfTheProgramSayItIsNotRunning) {
    // The first entry spells out its type because the loop deduces the element type from it; the
    // bare braces after it are then converted to that type.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"status"},
                                                  {"mode", "auto"},
                                                  {"mode", "disabled"},
                                                  {"preset", "1"},
                                                  {"preset", "9"},
                                                  {"show"},
                                                  {"transition", "3000"},
                                                  {"strength", "50"}}) {
        const LtkctlRun r = RunWithoutProgram(words);
        EXPECT_EQ(r.status, 3) << words[0];
        EXPECT_EQ(r.out, "") << words[0];
        // Compared whole, so an extra line on stderr, for example a warning about the bus, fails
        // the test too.
        EXPECT_EQ(r.err, "ltkctl " + words[0] + ": Lumen Tone Keeper is not running\n");
    }
}

// No program can be reached here, so status 2 instead of 3 for words like "mode bright" shows that
// the arguments are judged before the bus is tried.
TEST(LtkctlWithoutProgram, BadArgumentsAreRefusedBeforeAnythingIsAsked) {
    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    // The numbers lie just outside their ranges: 0 and 10 for presets 1 to 9, -1 and 256 for
    // brightness 0 to 255, 10001 for fade times up to 10000, 101 for strengths up to 100. "2x",
    // "1s" and "50%" check that the whole word must be a number, not only its start.
    for (const Case& c : {Case{{"mode"}, "give one mode"},
                          Case{{"mode", "bright"}, "unknown mode 'bright'"},
                          Case{{"mode", "auto", "now"}, "give one mode"},
                          Case{{"preset", "0"}, "'0' is not a preset"},
                          Case{{"preset", "10"}, "'10'"},
                          Case{{"preset", "2x"}, "'2x'"},
                          Case{{"preset"}, "1 to 9"},
                          Case{{"brightness", "256"}, "'256' is not a brightness"},
                          Case{{"brightness", "-1"}, "'-1'"},
                          Case{{"brightness"}, "0 to 255"},
                          Case{{"brightness", "5", "--display"}, "needs a display"},
                          Case{{"brightness", "5", "--display", "0"}, "'0' is not a display number"},
                          Case{{"brightness", "--display", "x", "5"}, "'x'"},
                          Case{{"status", "now"}, "takes no arguments"},
                          Case{{"show", "x"}, "takes no arguments"},
                          Case{{"neutral", "x"}, "takes no arguments"},
                          Case{{"transition", "10001"}, "'10001' is not a fade time (0 to 10000 ms)"},
                          Case{{"transition", "-1"}, "'-1'"},
                          Case{{"transition", "1s"}, "'1s'"},
                          Case{{"transition"}, "0 to 10000"},
                          Case{{"strength", "101"}, "'101' is not a strength"},
                          Case{{"strength", "50%"}, "'50%'"},
                          Case{{"strength", "1", "2"}, "0 to 100"}}) {
        const LtkctlRun r = RunWithoutProgram(c.words);
        EXPECT_EQ(r.status, 2) << c.words[0] << " " << r.err;
        // Only a part of the message is compared, so the wording around it may change, but the
        // refused word in quotes has to stay.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// These two commands need no running program: they succeed with the bus unreachable, and the proof
// is in the state file, not in the output.
TEST(LtkctlWithoutProgram, BrightnessAndNeutralGoToTheDisplayDirectly) {
    TempFolder dir;
    const std::string sim = dir.File("sim.ini");
    WriteText(sim, kVelkDisplay);
    LtkctlRun r = RunWithoutProgram({"brightness", "200"}, sim);
    EXPECT_EQ(r.status, 0) << r.err;
    // The newline in the pattern closes the number. Without it a search for VCP10=20 would also be
    // met by VCP10=200.
    EXPECT_NE(StateOf(sim).find("VCP10=200\n"), std::string::npos) << StateOf(sim);
    r = RunWithoutProgram({"brightness", "255"}, sim);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(StateOf(sim).find("VCP10=255\n"), std::string::npos) << StateOf(sim);
    // The lower end of the range, given after "--": what follows is still read as the brightness.
    r = RunWithoutProgram({"brightness", "--", "0"}, sim);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(StateOf(sim).find("VCP10=0\n"), std::string::npos) << StateOf(sim);

    r = RunWithoutProgram({"neutral"}, sim);
    EXPECT_EQ(r.status, 0) << r.err;
    // 1024 on the diagonal and 0 elsewhere, so no channel is mixed into another.
    EXPECT_NE(StateOf(sim).find("Matrix=1024 0 0 0 1024 0 0 0 1024\n"), std::string::npos) << StateOf(sim);
}

// Two numberings meet here. The file's sections count from 0 and include the other maker's
// display, while --display counts only the kept ones from 1, so [Display0] is display 1 and
// [Display2] is display 2.
TEST(LtkctlWithoutProgram, BrightnessGoesToEveryVelkDisplayOrToTheOneAskedFor) {
    TempFolder dir;
    const std::string sim = dir.File("sim.ini");
    WriteText(sim, "[Display0]\nMonitorName=Velk VX27\n[Display1]\nMonitorName=Other\n"
                   "[Display2]\nMonitorName=Velk VX24\n");
    // Cuts the brightness out of one section of the state file, or gives "" when that section has
    // none.
    const auto vcpOf = [&](const char* section) {
        const std::string state = StateOf(sim);
        const size_t at = state.find(std::string("[") + section + "]");
        // The next section header ends this one. For the last section `end` is npos, which no
        // position exceeds, so the check below lets its value through.
        const size_t end = state.find("\n[", at + 1);
        const size_t vcp = state.find("VCP10=", at);
        // The search for VCP10= does not stop at the section's end: from [Display1] it finds the
        // line of [Display2], and `vcp > end` turns that into "". Otherwise the 6 characters of
        // "VCP10=" are skipped and the text up to the line end is taken, so "VCP10=150\n" gives
        // "150".
        return at == std::string::npos || vcp == std::string::npos || vcp > end
                   ? std::string()
                   : state.substr(vcp + 6, state.find('\n', vcp) - vcp - 6);
    };
    // list numbers the kept displays as --display takes them.
    LtkctlRun r = RunWithoutProgram({"list"}, sim);
    EXPECT_NE(r.out.find("\nnot kept: handle"), std::string::npos) << r.out;
    // [^\n]* cannot cross a line end, so the number 2 and the name must stand on the same line.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\ndisplay 2: handle [^\n]*name \"Velk VX24\"")));
    EXPECT_NE(r.out.find("\nkept: 1 2\n"), std::string::npos) << r.out;

    // Without --display the value goes to both kept displays; the empty result for Display1 means
    // that no brightness was written there.
    r = RunWithoutProgram({"brightness", "150"}, sim);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vcpOf("Display0"), "150");
    EXPECT_EQ(vcpOf("Display2"), "150");
    EXPECT_EQ(vcpOf("Display1"), "") << "another maker's display";
    r = RunWithoutProgram({"brightness", "90", "--display", "2"}, sim);
    EXPECT_EQ(r.status, 0) << r.err;
    // Still 150 from the run before: the state file carries over between runs on the same
    // simulation file, so a write to the wrong display would show.
    EXPECT_EQ(vcpOf("Display0"), "150");
    EXPECT_EQ(vcpOf("Display2"), "90");
    // The file has three sections but only two kept displays, so 3 is out of range and counts as a
    // wrong argument, status 2, not as a failing display.
    r = RunWithoutProgram({"brightness", "90", "--display", "3"}, sim);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("there is no display 3 (2 Velk displays found)"), std::string::npos) << r.err;
}

// The words are correct in these cases and the display side fails, hence status 1 where the
// argument tests expect 2.
TEST(LtkctlWithoutProgram, DirectCommandsTellWhyNothingWasDone) {
    TempFolder dir;
    struct Case {
        const char* what;
        std::string simulation;
        const char* says;
    };
    // "other" has a display of another maker only. "silent" has a matching display, but
    // FailWrites=1 is appended to its section.
    for (const Case& c : {Case{"other", "[Display0]\nMonitorName=Other\n", "Failed to find any of the supported Velk"},
                          Case{"silent", kVelkDisplay + "FailWrites=1\n", "did not take"}}) {
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"brightness", "10"}, std::vector<std::string>{"neutral"}}) {
            // Named after the case, so the two cases do not share a simulation file or its state
            // file.
            const std::string sim = dir.File(std::string(c.what) + ".ini");
            WriteText(sim, c.simulation);
            const LtkctlRun r = RunWithoutProgram(words, sim);
            EXPECT_EQ(r.status, 1) << c.what << " " << words[0];
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
    }
}

TEST(LtkctlConventions, HelpAfterAnyCommandShowsItsUsage) {
    // Covers commands for the program, for the display and for files alike, since the help must
    // not depend on what a command needs in order to run.
    for (const char* command : {"status", "mode", "preset", "brightness", "neutral", "show", "transition", "strength",
                                "list", "edid", "sensor", "gains", "sim"}) {
        for (const char* help : {"--help", "-h"}) {
            // Even after other words, and before anything is checked or done.
            const LtkctlRun r = RunWithoutProgram({command, "x", help});
            // The "x" would be refused by a command such as "status" with status 2, so 0 shows
            // that the help request wins over the argument check.
            EXPECT_EQ(r.status, 0) << command;
            // rfind with position 0 can only match at the very start, which makes this a test for
            // a prefix; the rest of the usage text is free.
            EXPECT_EQ(r.out.rfind(std::string("usage: ltkctl ") + command, 0), 0u) << r.out;
            EXPECT_EQ(r.err, "") << command;
        }
    }
    // After "--" it is an argument like any other.
    const LtkctlRun r = RunWithoutProgram({"preset", "--", "--help"});
    // The word gets as far as the check for a preset number, which quotes it in its refusal.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'--help' is not a preset number"), std::string::npos) << r.err;
}

TEST(LtkctlConventions, TopLevelHelpListsEveryCommandAndOption) {
    const LtkctlRun r = RunWithoutProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    // Whole phrases are listed where the wording matters: --display counts from 1 and --section
    // from 0, and the help has to say so.
    for (const char* word : {"status",
                             "mode auto|manual|disabled",
                             "preset N",
                             "brightness N",
                             "neutral",
                             "show",
                             "transition MS",
                             "strength PERCENT",
                             "list",
                             "edid FILE",
                             "sensor",
                             "gains",
                             "sim set-light",
                             "--file PATH",
                             "--display K       brightness: kept display K (1 the first",
                             "--section N       sim: the simulation file's "
                             "section [DisplayN], 0 the first",
                             "--bytes",
                             "--version",
                             "--help",
                             "3 Lumen Tone"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    EXPECT_EQ(r.out.find("colour"), std::string::npos) << "the program spells it color";

    const LtkctlRun version = RunWithoutProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    // LTK_VERSION is joined to its neighbours by the compiler, so it must be a macro that expands
    // to a string literal.
    EXPECT_EQ(version.out, "ltkctl " LTK_VERSION "\n");

    const LtkctlRun none = RunWithoutProgram({});
    EXPECT_EQ(none.status, 2);
    // Without words the same help text appears, but on stderr and with status 2, as for a wrong
    // call.
    EXPECT_EQ(none.err, r.out);
    // std::pair deduces const char* for both members, so entries of different lengths share one
    // type, as the braced list requires.
    for (const auto& [word, says] : {std::pair{"colour", "ltkctl: unknown command 'colour'\n"},
                                     std::pair{"--bogus", "ltkctl: unknown option '--bogus'\n"},
                                     std::pair{"-x", "ltkctl: unknown option '-x'\n"}}) {
        const LtkctlRun unknown = RunWithoutProgram({word});
        EXPECT_EQ(unknown.status, 2) << word;
        // Only the start is fixed; more text may follow the message.
        EXPECT_EQ(unknown.err.rfind(says, 0), 0u) << unknown.err;
        EXPECT_EQ(unknown.out, "") << word;
    }
}

// What bash offers for the last of `words` with the completion file installed
// for ltkctl.
std::set<std::string> Completions(const std::vector<std::string>& words) {
    // The quotes keep an empty word as an array element of its own, which stands for a cursor
    // after a space. A word with a single quote in it would break the script.
    std::string array;
    for (const std::string& word : words) array += " '" + word + "'";
    // Sets up by hand what bash gives a completion function. ltkctl takes index 0, so the last
    // word has index words.size(): {"mode", ""} becomes COMP_WORDS=(ltkctl 'mode' '') with
    // COMP_CWORD=2.
    const std::string script = "source '" LTK_SOURCE_DIR "/cli/ltkctl.bash-completion'; COMP_WORDS=(ltkctl" + array +
                               "); COMP_CWORD=" + std::to_string(words.size()) +
                               "; _ltkctl; printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::set<std::string> offered;
    // Through the environment: the shell of popen passes it on unparsed.
    ::setenv("LTK_COMPLETION_SCRIPT", script.c_str(), 1);
    FILE* bash = ::popen("bash -c \"$LTK_COMPLETION_SCRIPT\"", "r");
    // An empty set here differs from what the tests expect, so a shell that cannot be started
    // shows up as a failure.
    if (!bash) return offered;
    // Offers are read line by line; one longer than 255 characters would be split into two words.
    char line[256];
    while (std::fgets(line, sizeof line, bash)) {
        std::string word(line);
        if (!word.empty() && word.back() == '\n') word.pop_back();
        // With nothing to offer, printf still prints one blank line, which must not count as a
        // word. The set also drops the order and any duplicates.
        if (!word.empty()) offered.insert(word);
    }
    ::pclose(bash);
    return offered;
}

TEST(LtkctlCompletion, OffersEveryCommandOfTheHelpAndTheirWords) {
    // The commands as the top-level help lists them: first word of each line
    // between "commands:" and the next blank line.
    std::istringstream help(RunWithoutProgram({"--help"}).out);
    // These two are options and do not come from the "commands:" block, so they are put in
    // beforehand.
    std::set<std::string> commands{"--help", "--version"};
    bool inCommands = false;
    for (std::string line; std::getline(help, line);) {
        if (line == "commands:") {
            inCommands = true;
        } else if (line.empty()) {
            inCommands = false;
        } else if (inCommands) {
            // Only the first word counts: "sim set-light" adds "sim", and lines that start with
            // the same command merge in the set.
            std::istringstream words(line);
            std::string command;
            words >> command;
            commands.insert(command);
        }
    }
    // Guards the parsing above: if the heading changed, only the two options would be left, and
    // the comparison below would say little.
    ASSERT_GT(commands.size(), 10u);
    // Compared for equality, so a command added to the help but not to the completion file fails
    // here, and the other way round.
    EXPECT_EQ(Completions({""}), commands);
    EXPECT_EQ(Completions({"pre"}), (std::set<std::string>{"preset"}));
    EXPECT_EQ(Completions({"mode", ""}), (std::set<std::string>{"auto", "manual", "disabled", "--help"}));
    EXPECT_EQ(Completions({"preset", ""}),
              (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "--help"}));
    // The options and numbers each command takes: kept displays from 1, the
    // simulation file's own sections from 0.
    EXPECT_EQ(Completions({"brightness", "5", ""}), (std::set<std::string>{"--display", "--help"}));
    // Directly after --display a value is due, so only numbers are offered and not --help.
    EXPECT_EQ(Completions({"brightness", "5", "--display", ""}),
              (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(Completions({"sim", "set-light", "1", ""}), (std::set<std::string>{"--section", "--file"}));
    TempFolder dir;
    const std::string sim = dir.File("sim.ini");
    // The numbering has a gap and one header is in lower case; both sections must be offered,
    // which shows that the numbers are read from the file given by --file.
    WriteText(sim, "[Display0]\nMonitorName=Velk VX27\n[display2]\nSensor=1 2 3 4\n");
    EXPECT_EQ(Completions({"sim", "set-light", "--file", sim, "--section", ""}), (std::set<std::string>{"0", "2"}));
}

}  // namespace
