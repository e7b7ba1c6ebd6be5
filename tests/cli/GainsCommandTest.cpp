/*
 * Runs ltkctl gains with five values, R G B WHITE LUX, and compares the printed text exactly, so a
 * change in the computation or in its rounding shows as a failure. Plain output is three rows of
 * gains with six decimals; with --bytes it is one message in hex built from such rows. Arguments
 * that are refused must give status 2, a complaint on standard error and nothing on standard
 * output.
 */
#include <gtest/gtest.h>

#include "LtkctlRunner.h"

#include <string>
#include <vector>

namespace {

TEST(LtkctlGains, PrintsTheThreeRowsAsTheDiagnosticsPageDoes) {
    const LtkctlRun r = RunLtkctl({"gains", "1436", "1249", "677", "200", "254"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "RGain = 1029.241467, GGain = 58.938891, BGain = 54.767136\n"
                     "RGain = 59.283603, GGain = 977.482739, BGain = 53.704224\n"
                     "RGain = 37.311467, GGain = 34.950388, BGain = 896.549826\n");
    EXPECT_EQ(r.err, "");
}

TEST(LtkctlGains, ReadsFractionalSensorValues) {
    // Sensor values of 1 : 1.1 : 0.88 are the neutral colour ratios.
    const LtkctlRun r = RunLtkctl({"gains", "1", "1.1", "0.88", "100", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Gains may be negative in the printed rows; the --bytes message sends such gains as 0.
    EXPECT_EQ(r.out, "RGain = 997.633664, GGain = 2.748174, BGain = 2.147181\n"
                     "RGain = -42.246319, GGain = 953.240164, BGain = -41.344830\n"
                     "RGain = 12.436144, GGain = 11.835151, BGain = 1007.021138\n");
}

TEST(LtkctlGains, ZeroIsACountAndALevelLikeAnyOther) {
    // Lux 0 counts as 1, where the tilt toward the room's colour is off, and
    // white 0 as 100: the rows of the neutral ratios above, whatever R G B.
    const LtkctlRun r = RunLtkctl({"gains", "0", "1249", "677", "0", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "RGain = 997.633664, GGain = 2.748174, BGain = 2.147181\n"
                     "RGain = -42.246319, GGain = 953.240164, BGain = -41.344830\n"
                     "RGain = 12.436144, GGain = 11.835151, BGain = 1007.021138\n");
}

TEST(LtkctlGains, BytesPrintsTheColourMatrixMessage) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // The first case carries the rows of the first test, two bytes per gain, high byte first.
    // After the leading 03 FE 08 00 05 come the three RGain values 1029, 59 and 37 as 04 05, 00 3B
    // and 00 25, then the GGain and BGain columns. The GGain 58.938891 is rounded to 59, so it
    // also goes out as 00 3B.
    const Case cases[] = {
        // Rows rounded half up and sent column by column.
        {{"gains", "--bytes", "1436", "1249", "677", "200", "254"},
         "03 FE 08 00 05 04 05 00 3B 00 25 00 3B 03 D1 00 23 00 37 00 36 03 81\n"},
        // Preset A at 1 lux: the green row's negative gains go out as 0.
        {{"gains", "--bytes", "1429", "1001", "569", "200", "10"},
         "03 FE 08 00 05 03 E8 00 00 00 30 00 32 03 6C 00 2D 00 31 00 00 03 A7\n"},
        // The option may follow the values.
        {{"gains", "1429", "1001", "569", "200", "10", "--bytes"},
         "03 FE 08 00 05 03 E8 00 00 00 30 00 32 03 6C 00 2D 00 31 00 00 03 A7\n"},
    };
    for (const Case& c : cases) {
        const LtkctlRun r = RunLtkctl(c.words);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.message);
    }
}

TEST(LtkctlGains, BadArgumentsExitWithStatus2AndSaySo) {
    struct Case {
        std::vector<std::string> values;
        const char* complaint;  // part of the message on stderr
    };
    // A value must be a number from its first character to its last, so a leading space or
    // trailing letters are refused. 1e999 is well formed but too large for a double, hence its own
    // message. A word such as -1 is taken as a value, not as an option, which lets the complaint
    // name it. With all five values negative, R is the one reported.
    const Case cases[] = {
        {{"1436", "1249", "677", "200"}, "expected 5 values"},
        {{"1436", "1249", "677", "200", "254", "7"}, "expected 5 values"},
        {{}, "usage: ltkctl gains"},
        {{"12abc", "1249", "677", "200", "254"}, "R is not a number: '12abc'"},
        {{"1436", "", "677", "200", "254"}, "G is not a number"},
        {{"1436", "1249", "1,5", "200", "254"}, "B is not a number: '1,5'"},
        {{"1436", "1249", " 677", "200", "254"}, "B is not a number"},
        {{"nan", "1249", "677", "200", "254"}, "R is not a finite number"},
        {{"1436", "inf", "677", "200", "254"}, "G is not a finite number"},
        {{"1e999", "1249", "677", "200", "254"}, "R is out of range"},
        {{"1436", "1249", "677", "200.5", "254"}, "WHITE is not a whole number: '200.5'"},
        {{"1436", "1249", "677", "200", "lux"}, "LUX is not a whole number"},
        {{"1436", "1249", "677", "200", "0x10"}, "LUX is not a whole number"},
        {{"1436", "1249", "677", "200", "99999999999"}, "LUX is out of range"},
        {{"1436", "1249", "677", "200", "254", "--byte"}, "unknown option '--byte'"},
        {{"0", "0", "0", "200", "254"}, "no finite gains"},
        // No count or level of light is below 0, with --bytes as without.
        {{"-1", "-1", "-1", "-1", "-1"}, "R is below 0: '-1'"},
        {{"--bytes", "-1", "-1", "-1", "-1", "-1"}, "R is below 0: '-1'"},
        {{"1436", "1249", "-0.5", "200", "254"}, "B is below 0: '-0.5'"},
        {{"1436", "1249", "677", "-1", "254"}, "WHITE is below 0: '-1'"},
        {{"--bytes", "1436", "1249", "677", "200", "-1"}, "LUX is below 0: '-1'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"gains"};
        words.insert(words.end(), c.values.begin(), c.values.end());
        const LtkctlRun r = RunLtkctl(words);
        // The checks below do not all print the case, so the trace tells which one failed.
        SCOPED_TRACE(c.complaint);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.complaint), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
