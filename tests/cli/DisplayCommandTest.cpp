/*
 * Runs the ltkctl program as a child process with its edid, list and sensor commands and checks
 * exit status, standard output and standard error. Each test writes its input into its own
 * temporary folder. For list and sensor that input is a text of simulated displays, named in
 * DDCHELPER_SIMULATION; the run leaves a ".state" file beside it, which some tests read to count
 * driver installs and sensor queries. Status 0 stands for a result, 1 for no display or reading, 2
 * for refused arguments or EDID files.
 */
#include <gtest/gtest.h>

#include "LtkctlRunner.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Writes `contents` into the test's folder and gives the file's path.
std::string Put(const TempFolder& dir, const std::string& name, const std::string& contents) {
    WriteText(dir.File(name), contents);
    return dir.File(name);
}

// ltkctl on the simulation file (if any), with HOME in the test's folder.
LtkctlRun RunOnSimulation(const std::vector<std::string>& words, const std::string& simulation = "",
                          const std::string& home = "/nonexistent") {
    // An empty simulation becomes nullopt, which takes the variable out of the child's
    // environment, so a value set in the shell that started the tests cannot reach ltkctl.
    return RunLtkctl(
        words, {{"HOME", home},
                {"DDCHELPER_SIMULATION", simulation.empty() ? std::nullopt : std::optional<std::string>(simulation)}});
}

std::string SampleEdid(const std::string& name) {
    return std::string(LTK_SOURCE_DIR) + "/tests/monitorlink/edid/" + name;
}

struct EdidOutput {
    const char* file;
    const char* expected;
};

void PrintTo(const EdidOutput& c, std::ostream* os) { *os << c.file; }

class LtkctlEdidReport : public ::testing::TestWithParam<EdidOutput> {};

TEST_P(LtkctlEdidReport, PrintsTheFourFieldsWithRawBytesEscaped) {
    const LtkctlRun r = RunOnSimulation({"edid", SampleEdid(GetParam().file)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().expected);
    EXPECT_EQ(r.err, "");
}

// The expected texts are whole outputs, spaces included: the Toshiba name keeps its leading space
// and the SGT1900 name is empty. An escape has exactly two hex digits, so in \x163*CS the byte is
// 0x16 and the 3 after it is a plain character.
INSTANTIATE_TEST_SUITE_P(
    Reports, LtkctlEdidReport,
    ::testing::Values(EdidOutput{"Dell-DELA10F-195910F62C24.txt",
                                 "Manufacturer: DEL\nProduct Code: A10F\nMonitor Name: Dell U4919DW\n"
                                 "Serial Number: 5SPZWP2\n"},
                      EdidOutput{"GreenWood-GWD2160-D84C0281773B.txt",
                                 "Manufacturer: GWD\nProduct Code: 2160\nMonitor Name: ARZOPA\n"
                                 "Serial Number: e\\xcbF\\x163*CS\n"},
                      EdidOutput{"Xiangye-XYE2700-29A444D9DF9F.txt",
                                 "Manufacturer: XYE\nProduct Code: 2700\nMonitor Name: XIANGYE\\xcf\\xe8\\xd2\\xb0\n"
                                 "Serial Number: 01010101\n"},
                      EdidOutput{"Toshiba-TOS2237-CA157EC8724F.txt",
                                 "Manufacturer: TOS\nProduct Code: 2237\nMonitor Name:  22FPDEU-DA20\n"
                                 "Serial Number: 01010101\n"},
                      EdidOutput{"Others-SGT1900-52B466FCDEF6.txt",
                                 "Manufacturer: SGT\nProduct Code: 1900\nMonitor Name: \nSerial Number: 00001A0A\n"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must be unique, so the text
        // before the first dash is used: Dell-DELA10F-195910F62C24.txt gives Dell. A second sample
        // with the same first word would clash.
        std::string name = info.param.file;
        name = name.substr(0, name.find('-'));
        return name;
    });

TEST(LtkctlEdid, ReadsRawBinaryAndEscapesBackslashes) {
    TempFolder dir;
    std::string edid(128, '\0');
    edid[1] = '\xFF';
    // The maker's three letters are packed big-endian, five bits each, with A as 1: 0x0443 is
    // 00001 00010 00011, which is ABC.
    edid[8] = '\x04';
    edid[9] = '\x43';
    // The length is given because the text starts with a NUL, where a plain C string would end.
    // Tag FC marks a monitor name, whose characters start at the sixth byte and end at the
    // newline.
    const std::string descriptor("\0\0\0\xFC\0A\\B\x01\x7F\n", 11);
    edid.replace(54, descriptor.size(), descriptor);
    const std::string file = Put(dir, "raw.bin", edid);
    // The block's checksum byte was never set: warned about, decoded all the same.
    const LtkctlRun r = RunOnSimulation({"edid", file});
    EXPECT_EQ(r.status, 0) << r.err;
    // A backslash in the name is printed twice, so it cannot be mistaken for the start of a byte
    // escape. With no serial descriptor in the block, the serial shown is eight hex zeros.
    EXPECT_EQ(r.out, "Manufacturer: ABC\nProduct Code: 0000\nMonitor Name: A\\\\B\\x01\\x7f\n"
                     "Serial Number: 00000000\n");
    EXPECT_EQ(r.err, "ltkctl edid: warning: the checksum of block 0 is wrong\n");

    // With the checksum right, and a second block that is wrong; "--" before the file.
    unsigned sum = 0;
    // The 128 bytes of a block must add up to a multiple of 256. Here the first 127 give 939,
    // which is 171 modulo 256, so the last byte becomes 85. The outer modulo turns 256 into 0, and
    // the unsigned cast keeps bytes such as 0xFF from counting as negative.
    for (size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(edid[i]);
    edid[127] = static_cast<char>((256 - sum % 256) % 256);
    const LtkctlRun fixed = RunOnSimulation({"edid", "--", Put(dir, "fixed.bin", edid)});
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.out, r.out);
    EXPECT_EQ(fixed.err, "");
    // The added block sums to 1, so its checksum is wrong. It is checked although byte 126 of
    // block 0, the extension count, is 0.
    const LtkctlRun second = RunOnSimulation({"edid", Put(dir, "two.bin", edid + std::string(127, '\0') + "\x01")});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "ltkctl edid: warning: the checksum of block 1 is wrong\n");
}

TEST(LtkctlEdid, RefusesBadArgumentsAndUnreadableFiles) {
    TempFolder dir;
    struct Case {
        std::vector<std::string> words;
        const char* errorPart;
    };
    const std::string prose = Put(dir, "prose.txt", "not an EDID at all\n");
    const std::string shortFile = Put(dir, "short.bin", std::string("\x00\xFF\xFF\xFF", 4));
    const std::string missing = dir.File("missing.bin");
    // The missing file is run twice to check the message on both sides of the path it quotes.
    // File("") stands for the folder itself. The prose fails as hex text, while the four bytes
    // starting with NUL fail on length.
    for (const Case& c :
         {Case{{"edid"}, "usage: ltkctl edid FILE"}, Case{{"edid", prose, prose}, "usage: ltkctl edid FILE"},
          Case{{"edid", missing}, "cannot open '"}, Case{{"edid", missing}, "': No such file or directory"},
          Case{{"edid", "-x"}, "unknown option '-x'"}, Case{{"edid", dir.File("")}, "folder"},
          Case{{"edid", prose}, "line 1 is not hex"}, Case{{"edid", shortFile}, "at least 128 bytes"}}) {
        const LtkctlRun r = RunOnSimulation(c.words);
        EXPECT_EQ(r.status, 2) << c.words.back();
        EXPECT_EQ(r.out, "") << c.words.back();
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.words.back() << ": " << r.err;
    }
}

// Three displays, two of which are kept. The first has Velk only after a backslash in its name,
// which also tests escaping. The last has its own Sensor values, so a reading taken from it
// instead of Display1 would show.
constexpr char kTwoDisplays[] = "[Display0]\n"
                                "MonitorName=Other\\Velk\n"
                                "Manufacturer=DEL\n"
                                "ProductCode=A10F\n"
                                "SerialNumber=D0\n"
                                "[Display1]\n"
                                "MonitorName=Velk VX27\n"
                                "Manufacturer=VLK\n"
                                "ProductCode=1234\n"
                                "SerialNumber=SN0001\n"
                                "Sensor=1436 0 677 254\n"
                                "[Display2]\n"
                                "MonitorName=Velk VX32\n"
                                "Manufacturer=VLK\n"
                                "ProductCode=1235\n"
                                "SerialNumber=SN0002\n"
                                "Sensor=9 9 9 9\n";

TEST(LtkctlList, ListsEveryDisplayTheFirstVelkOneSelectedAndEveryVelkOneKept) {
    TempFolder dir;
    const LtkctlRun r = RunOnSimulation({"list"}, Put(dir, "sim.ini", kTwoDisplays), dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    // Handles are matched by form only. Eight backslashes in the literal are four in the pattern
    // and two in the output, the escaped form of the single one in the name. Display numbers count
    // the kept displays from 1 and skip the others.
    const std::regex expected(
        "displays found: 3\n"
        "not kept: handle 0x[0-9A-F]{8}, manufacturer \"DEL\", product code A10F, name \"Other\\\\\\\\Velk\", serial "
        "\"D0\"\n"
        "display 1: handle 0x[0-9A-F]{8}, manufacturer \"VLK\", product code 1234, name \"Velk VX27\", serial "
        "\"SN0001\"\n"
        "display 2: handle 0x[0-9A-F]{8}, manufacturer \"VLK\", product code 1235, name \"Velk VX32\", serial "
        "\"SN0002\"\n"
        "selected: 1\n"
        "kept: 1 2\n");
    EXPECT_TRUE(std::regex_match(r.out, expected)) << r.out;
    // The driver is installed once through the library loaded by name from
    // the program's folder; the displays were there at the first try.
    EXPECT_NE(ReadText(dir.File("sim.ini.state")).find("InstallDriverCalls=1\n"), std::string::npos);
}

// A display whose EDID cannot be read, after a Velk one, does not take the
// name read before it: it is not kept, as the program does not keep it.
TEST(LtkctlList, ADisplayWhoseEdidCannotBeReadIsNotKept) {
    TempFolder dir;
    // 128 zero bytes as spaced hex: the block has the right length but lacks the FF bytes of an
    // EDID header.
    const std::string noHeader = "EDID=" + [] {
        std::string bytes;
        for (int i = 0; i < 128; ++i) bytes += i == 0 ? "00" : " 00";
        return bytes;
    }() + "\n";
    const std::string sim =
        std::string("[Display0]\nMonitorName=Velk VX27\nSerialNumber=SN0001\n[Display1]\n") + noHeader;
    const LtkctlRun r = RunOnSimulation({"list"}, Put(dir, "sim.ini", sim), dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("displays found: 2\n"), std::string::npos) << r.out;
    // Zero letters decode to @, the character just before A. The empty name shows that Velk VX27
    // from Display0 was not carried over.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\nnot kept: handle 0x[0-9A-F]{8}, manufacturer \"@@@\", product "
                                                    "code 0000, name \"\", serial \"00000000\"\n")))
        << r.out;
    EXPECT_NE(r.out.find("selected: 1\nkept: 1\n"), std::string::npos) << r.out;
}

TEST(LtkctlList, SaysWhenNoDisplayQualifies) {
    TempFolder dir;
    // The name match is case-sensitive: velk in lower case does not qualify.
    const std::string sim = Put(dir, "sim.ini", "[Display0]\nMonitorName=velk lower\n");
    // No Velk display is no result: status 1, the listing still printed.
    LtkctlRun r = RunOnSimulation({"list"}, sim, dir.File(""));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("displays found: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("selected: none"), std::string::npos) << r.out;

    r = RunOnSimulation({"list"}, Put(dir, "empty.ini", ""), dir.File(""));
    EXPECT_EQ(r.status, 1) << r.err;
    // Searching backwards from position 0 can only match at the start, so this tests a prefix.
    EXPECT_EQ(r.out.rfind("displays found: 0\nselected: none", 0), 0u) << r.out;
    // No display at the first try: the driver is installed a second time.
    EXPECT_NE(ReadText(dir.File("empty.ini.state")).find("InstallDriverCalls=2\n"), std::string::npos)
        << ReadText(dir.File("empty.ini.state"));

    r = RunOnSimulation({"list", "extra"}, sim, dir.File(""));
    EXPECT_EQ(r.status, 2);
}

TEST(LtkctlSensor, ReadsTheSelectedDisplaysFourChannels) {
    TempFolder dir;
    const std::string sim = Put(dir, "sim.ini", kTwoDisplays);
    const LtkctlRun r = RunOnSimulation({"sensor"}, sim, dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1436 1 677 254\n");  // a count of 0 reads as 1
    // Four queries to the selected display, none to the others.
    const std::string state = ReadText(sim + ".state");
    const size_t display1 = state.find("[Display1]");
    ASSERT_NE(display1, std::string::npos) << state;
    EXPECT_NE(state.find("SensorQueries=4", display1), std::string::npos) << state;
    // The first match in the whole text must be the one found after the Display1 heading, so none
    // stands before it.
    EXPECT_EQ(state.find("SensorQueries=4"), state.find("SensorQueries=4", display1)) << state;
}

TEST(LtkctlSensor, ExitStatusTellsWhatWasMissing) {
    TempFolder dir;
    struct Case {
        const char* what;
        std::string simulation;
        std::vector<std::string> words;
        int status;
        const char* errorPart;
    };
    // Lines that a case adds to this text fall in the Display0 section, as it is the last one
    // open.
    const std::string velk = "[Display0]\nMonitorName=Velk VX27\nSensor=1 2 3 4\n";
    for (const Case& c :
         {Case{"noVelkDisplay",
               "[Display0]\nMonitorName=Other\n",
               {"sensor"},
               1,
               "Failed to find any of the supported Velk displays."},
          Case{"readsFail", velk + "FailReads=1\n", {"sensor"}, 1, "no complete reading"},
          Case{"displayStopsAnswering", velk + "StopAnsweringAfter=2\n", {"sensor"}, 1, "no complete reading"},
          Case{"extraArgument", velk, {"sensor", "now"}, 2, "takes no arguments"}}) {
        const LtkctlRun r =
            RunOnSimulation(c.words, Put(dir, std::string(c.what) + ".ini", c.simulation), dir.File(""));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST(LtkctlSensor, EveryOtherReadFailingStillGivesAReading) {
    TempFolder dir;
    // A failed read has to be tried again for the same channel: the four values come out complete
    // and in order. With FailReads=1, above, no reading comes out.
    const std::string sim =
        Put(dir, "sim.ini", "[Display0]\nMonitorName=Velk VX27\nSensor=100 200 300 400\nFailEveryOtherRead=1\n");
    const LtkctlRun r = RunOnSimulation({"sensor"}, sim, dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "100 200 300 400\n");
}

}  // namespace
