/*
 * Runs "ltkctl sim" on a simulation file and compares the file's text before and after. The Ltkctl
 * helper puts "sim" in front of the words and names the file through DDCHELPER_SIMULATION, or
 * removes that variable so that --file has to name it. One test follows two successful edits of
 * the same file, the other a row of refused calls that must leave it as it was.
 */
#include <gtest/gtest.h>

#include "LtkctlRunner.h"
#include "SimulationFile.h"
#include "TempFolder.h"

namespace {

// ltkctl sim with `args`; DDCHELPER_SIMULATION is `simulation` when given,
// else unset.
LtkctlRun Ltkctl(const TempFolder&, const std::vector<std::string>& args, const std::string& simulation = "") {
    std::vector<std::string> words = {"sim"};
    words.insert(words.end(), args.begin(), args.end());
    return RunLtkctl(
        words, {{"DDCHELPER_SIMULATION", simulation.empty() ? std::nullopt : std::optional<std::string>(simulation)}});
}

// A comment, an unrelated key and a blank line are there to be preserved. [Display1] is last and
// has no Sensor line, so setting its light has to add one.
const std::string File = "; office demo\n"
                         "[Display0]\n"
                         "MonitorName=Velk VX27\n"
                         "Sensor=1436 1249 677 254\n"
                         "FailReads=0\n"
                         "\n"
                         "[Display1]\n"
                         "MonitorName=Velk VX24\n";

}  // namespace

TEST(LtkctlSim, SetLightChangesTheSensorOfOneDisplayAndKeepsTheRest) {
    TempFolder dir;
    const std::string sim = dir.File("sim.ini");
    WriteText(sim, File);

    // With neither --section nor --file, the file from the environment and section 0 are used.
    const LtkctlRun first = Ltkctl(dir, {"set-light", "10", "20", "30", "40"}, sim);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("[Display0] Sensor=10 20 30 40"), std::string::npos) << first.out;

    const std::string other = dir.File("other.ini");
    WriteText(other, File);
    // The options stand on both sides of the counts, and the variable is unset, so the file can
    // only come from --file.
    const LtkctlRun second = Ltkctl(dir, {"set-light", "--section", "1", "5", "6", "7", "8", "--file", sim});
    EXPECT_EQ(second.status, 0) << second.err;

    std::string expected = File;
    // 24 is the length of "Sensor=1436 1249 677 254". The first run replaces that line in place;
    // the second adds its line at the end of the file, where [Display1] ends.
    expected.replace(expected.find("Sensor=1436 1249 677 254"), 24, "Sensor=10 20 30 40");
    expected += "Sensor=5 6 7 8\n";
    EXPECT_EQ(ReadText(sim), expected);
    EXPECT_EQ(ReadText(other), File) << "only the file given is changed";
    // Reads the result back with the parser, to show that the edited text still has no problems
    // and holds the counts in the right section.
    const SimulationConfig config = ParseSimulationFile(ReadText(sim));
    EXPECT_TRUE(config.problems.empty());
    EXPECT_EQ(config.displays.at(1).sensor, (SensorCounts{5, 6, 7, 8}));
}

TEST(LtkctlSim, BadArgumentsOrFilesExitTwoAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        bool useEnv;
        const char* says;
    };
    // useEnv is false only in the last case, which also lacks --file, so no simulation file is
    // named at all.
    const Case cases[] = {
        {{}, true, "usage"},
        {{"set-dark", "1", "2", "3", "4"}, true, "usage"},
        {{"set-light", "1", "2", "3"}, true, "four counts"},
        {{"set-light", "1", "2", "3", "4", "5"}, true, "four counts"},
        {{"set-light", "1", "2", "3", "65536"}, true, "65536"},
        {{"set-light", "1", "2", "-3", "4"}, true, "-3"},
        {{"set-light", "1", "2", "x", "4"}, true, "'x'"},
        {{"set-light", "1", "2", "3", "4", "--section", "-1"}, true, "'-1' is not a section number"},
        {{"set-light", "1", "2", "3", "4", "--section", "two"}, true, "section number"},
        {{"set-light", "1", "2", "3", "4", "--section"}, true, "needs a value"},
        // --display is a kept display's number everywhere else (1 the first).
        {{"set-light", "1", "2", "3", "4", "--display", "1"},
         true,
         "is chosen by --section N ([DisplayN], 0 the first)"},
        {{"set-light", "1", "2", "3", "4", "--brightness", "5"}, true, "unknown option"},
        {{"set-light", "1", "2", "3", "4", "--section", "7"}, true, "[Display7]"},
        {{"set-light", "1", "2", "3", "4"}, false, "DDCHELPER_SIMULATION"},
    };
    TempFolder dir;
    const std::string sim = dir.File("sim.ini");
    WriteText(sim, File);
    // One file serves all the cases, which works because each run has to leave it unchanged.
    for (const Case& c : cases) {
        const LtkctlRun run = Ltkctl(dir, c.args, c.useEnv ? sim : "");
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(ReadText(sim), File) << c.says;
    }
    // A file that is named but does not exist is status 2 as well, with a message about reading
    // it.
    const LtkctlRun missing = Ltkctl(dir, {"set-light", "1", "2", "3", "4", "--file", dir.File("none.ini")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}
