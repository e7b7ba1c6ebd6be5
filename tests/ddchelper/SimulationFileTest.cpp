/*
 * Checks how simulation text becomes display settings and how light counts are written back into
 * it. Most tests hand a literal text to ParseSimulationFile and look at the two lists in its
 * result, the displays and the problems; a problem never stops the parse, so both are checked
 * together. The test for SetSimulatedLight goes through a real file and compares the whole text,
 * so that a lost comment or line end shows. The last tests take IniText and the saved state on
 * their own, since their rules for lines, case and blanks decide what the parser sees.
 */
#include "SimulationFile.h"

#include <gtest/gtest.h>

#include <numeric>

#include "EdidBuilder.h"
#include "IniText.h"
#include "SimulationState.h"
#include "TempFolder.h"

namespace {

// An EDID descriptor is 18 bytes: five of header, then 13 of text. For offset 90 this returns
// bytes 95 to 107, padding included.
std::string DescriptorText(const std::array<uint8_t, 256>& edid, size_t offset) {
    return std::string(edid.begin() + offset + 5, edid.begin() + offset + 18);
}

}  // namespace

// The text also mixes the case of the section names and puts blanks around a key and its value;
// none of this may reach the result.
TEST(SimulationFile, DisplaysInIndexOrderWithEdidBuiltFromFields) {
    const SimulationConfig config = ParseSimulationFile("; two displays, listed out of order\n"
                                                        "[Display1]\n"
                                                        "MonitorName=Other Screen\n"
                                                        "[display0]\n"
                                                        "  MonitorName = Velk VX27  \n"
                                                        "Manufacturer=abc\n"
                                                        "ProductCode=0x12AF\n"
                                                        "SerialNumber=SN0001\n"
                                                        "Sensor=1436 1249 677 254\n");
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(config.problems.empty()) << config.problems.front();
    // An ASSERT, because the lines below index both displays and must not run on a shorter list.
    ASSERT_EQ(config.displays.size(), 2u);
    const SimDisplayConfig& d = config.displays[0];
    EXPECT_EQ(d.index, 0);
    EXPECT_EQ(config.displays[1].index, 1);
    EXPECT_EQ(d.sensor, (SensorCounts{1436, 1249, 677, 254}));

    const auto& e = d.edid;
    EXPECT_EQ(std::vector<uint8_t>(e.begin(), e.begin() + 8),
              (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    // Three letters of five bits each, A as 1, high byte first: 1 * 1024 + 2 * 32 + 3 = 1091 =
    // 0x0443. The file gives them in lower case, which counts the same.
    EXPECT_EQ(e[8], 0x04);  // A B C
    EXPECT_EQ(e[9], 0x43);
    EXPECT_EQ(e[10], 0xAF);  // little-endian product code
    EXPECT_EQ(e[11], 0x12);
    EXPECT_EQ(e[18], 1);
    EXPECT_EQ(e[19], 4);
    // Byte 3 of a descriptor is its type: 0xFC marks the monitor name, and 0xFF at 108 + 3 the
    // serial number text.
    EXPECT_EQ(e[93], 0xFC);
    // A text shorter than 13 characters is ended by a line feed and filled up with blanks: 9 + 1 +
    // 3 here, 6 + 1 + 6 for the serial number.
    EXPECT_EQ(DescriptorText(e, 90), "Velk VX27\n   ");
    EXPECT_EQ(e[111], 0xFF);
    EXPECT_EQ(DescriptorText(e, 108), "SN0001\n      ");
    EXPECT_EQ(e[126], 0);
    // The sum starts from 0u, so it is added up as unsigned int and reduced modulo 256 only at the
    // end.
    EXPECT_EQ(std::accumulate(e.begin(), e.begin() + 128, 0u) % 256, 0u) << "base block checksum";
    EXPECT_TRUE(std::all_of(e.begin() + 128, e.end(), [](uint8_t b) { return b == 0; }));
}

// With exactly 13 characters there is no room for the closing line feed, and none may push out the
// last letter.
TEST(SimulationFile, ThirteenCharacterNameFillsTheDescriptor) {
    const SimulationConfig config = ParseSimulationFile("[Display0]\nMonitorName=Velk VX27 Pro\n");
    ASSERT_EQ(config.displays.size(), 1u);
    EXPECT_EQ(DescriptorText(config.displays[0].edid, 90), "Velk VX27 Pro");
}

TEST(SimulationFile, RawEdidReplacesTheFields) {
    std::string hex;
    // Byte i is written as two digits starting at position 3 * i, with a blank before each but the
    // first. As each byte holds its own index, a shifted or dropped one shows at once.
    for (int i = 0; i < 256; ++i)
        hex += (i ? " " : "") + std::string(1, "0123456789ABCDEF"[i >> 4]) + "0123456789ABCDEF"[i & 15];
    const SimulationConfig full = ParseSimulationFile("[Display0]\nMonitorName=ignored\nEDID=" + hex + "\n");
    ASSERT_EQ(full.displays.size(), 1u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(full.displays[0].edid[i], i);

    EXPECT_EQ(full.problems.size(), 1u) << "no EDID header: reported, still used";

    // Eight header bytes, then 120 groups of a blank and two digits. Position 23 is the blank
    // before byte 8, so 360 characters reach to the end of byte 127.
    const std::string block = "00 FF FF FF FF FF FF 00" + hex.substr(8 * 3 - 1, 120 * 3);
    const SimulationConfig half = ParseSimulationFile("[Display0]\nEDID=" + block + "\n");
    // These 128 bytes add up to 9630, which is 158 modulo 256, so a checksum that does not come
    // out at zero is not reported as a problem. The second block is left at zero.
    EXPECT_TRUE(half.problems.empty()) << half.problems.front();
    EXPECT_EQ(half.displays[0].edid[127], 127);
    EXPECT_EQ(half.displays[0].edid[128], 0);
}

TEST(SimulationFile, BadLinesAreReportedAndIgnored) {
    // The refused line, and a piece of text its problem must contain so that the user can find the
    // cause.
    struct Case {
        const char* line;
        const char* mentions;
    };
    // Several cases sit just past a limit: 65536 is one more than 16 bits hold, 12345 has five hex
    // digits, and the monitor name has 20 characters where 13 fit.
    const Case cases[] = {
        {"Sensor=1 2 3", "Sensor"},
        {"Sensor=1 2 3 65536", "Sensor"},
        {"Sensor=-1 2 3 4", "Sensor"},
        {"Manufacturer=VELK", "Manufacturer"},
        {"Manufacturer=V1K", "Manufacturer"},
        {"ProductCode=12345", "ProductCode"},
        {"ProductCode=xyz", "ProductCode"},
        {"MonitorName=Velk Display 27 inch", "13"},
        {"EDID=00 FF FF", "EDID"},
        {"EDID=0G", "EDID"},
        {"FailReads=maybe", "FailReads"},
        {"StopAnsweringAfter=-2", "StopAnsweringAfter"},
        {"PoweredOff=sometimes", "PoweredOff"},
        {"SilentChannel=4", "SilentChannel"},
        {"FailChannelWrites=red", "FailChannelWrites"},
        {"Unplugged=2", "Unplugged"},
        {"Port=-1", "Port"},
        {"Resumes=one", "Resumes"},
        {"Colour=blue", "unknown key"},
        {"just words", "line 3"},
        {"[Display0", "line 3"},
    };
    for (const Case& c : cases) {
        const SimulationConfig config =
            ParseSimulationFile(std::string("[Display0]\nSensor=10 20 30 40\n") + c.line + "\nFailWrites=1\n");
        ASSERT_EQ(config.problems.size(), 1u) << c.line;
        EXPECT_NE(config.problems[0].find(c.mentions), std::string::npos) << config.problems[0];
        ASSERT_EQ(config.displays.size(), 1u) << c.line;
        EXPECT_EQ(config.displays[0].sensor, (SensorCounts{10, 20, 30, 40})) << c.line;
        EXPECT_TRUE(config.displays[0].failWrites) << "lines after a bad one still count: " << c.line;
    }
}

// Only the header of the foreign section is reported, not the key below it, which makes two
// problems and not three. An empty [Display2] still makes a display, and it keeps index 2 although
// it stands first in the list.
TEST(SimulationFile, OtherSectionsAndStrayKeysAreReported) {
    const SimulationConfig config = ParseSimulationFile("Sensor=1 2 3 4\n[Monitor]\nSensor=1 2 3 4\n[Display2]\n");
    ASSERT_EQ(config.problems.size(), 2u);
    EXPECT_NE(config.problems[0].find("outside"), std::string::npos);
    EXPECT_NE(config.problems[1].find("[Monitor]"), std::string::npos);
    ASSERT_EQ(config.displays.size(), 1u);
    EXPECT_EQ(config.displays[0].index, 2);
}

// The switches are written as 1, true, yes and on, which all mean the same. Channels are given by
// number, 2 for blue and 1 for green.
TEST(SimulationFile, FaultKeys) {
    const SimulationConfig config = ParseSimulationFile(
        "[Display0]\nFailWrites=1\nFailReads=true\nFailEveryOtherRead=yes\nBadChecksum=1\nNullReply=on\n"
        "StopAnsweringAfter=7\nSilentChannel=2\nFailChannelWrites=1\n[Display1]\n");
    ASSERT_EQ(config.displays.size(), 2u);
    const SimDisplayConfig& d = config.displays[0];
    EXPECT_TRUE(d.failWrites && d.failReads && d.failEveryOtherRead && d.badChecksum && d.nullReplies);
    EXPECT_EQ(d.stopAnsweringAfter, 7u);
    EXPECT_EQ(d.silentChannel, SensorBlue);
    EXPECT_EQ(d.failChannelWrites, SensorGreen);
    // Faults belong to the section they stand in; a display without keys has none.
    const SimDisplayConfig& plain = config.displays[1];
    EXPECT_FALSE(plain.failWrites || plain.failReads || plain.failEveryOtherRead || plain.badChecksum ||
                 plain.nullReplies || plain.stopAnsweringAfter || plain.silentChannel);
}

TEST(SimulationFile, SetLightChangesOnlyTheSensorLine) {
    TempFolder dir;
    const std::string path = dir.File("sim.ini");
    // Carriage returns, comments and blank lines are all here to be kept. [Display0] has a Sensor
    // line to replace, [Display1] has none.
    const std::string before =
        "; demo\r\n[Display0]\r\nMonitorName=Velk VX27\r\nSensor=1 2 3 4\r\n\r\n[Display1]\r\n# no sensor yet\r\n"
        "MonitorName=Second\r\n\r\n";
    WriteText(path, before);
    std::string error;
    ASSERT_TRUE(SetSimulatedLight(path, 0, {500, 600, 700, 800}, &error)) << error;
    ASSERT_TRUE(SetSimulatedLight(path, 1, {9, 8, 7, 6}, &error)) << error;
    // The new line goes after the last key of [Display1] and before the blank line that ends the
    // section, with the same line end as its neighbours.
    EXPECT_EQ(ReadText(path),
              "; demo\r\n[Display0]\r\nMonitorName=Velk VX27\r\nSensor=500 600 700 800\r\n\r\n[Display1]\r\n"
              "# no sensor yet\r\nMonitorName=Second\r\nSensor=9 8 7 6\r\n\r\n");
    const SimulationConfig config = ParseSimulationFile(ReadText(path));
    EXPECT_EQ(config.displays.at(1).sensor, (SensorCounts{9, 8, 7, 6}));

    // A display the file does not list is refused, not added.
    EXPECT_FALSE(SetSimulatedLight(path, 2, {1, 1, 1, 1}, &error));
    EXPECT_NE(error.find("[Display2]"), std::string::npos);
    EXPECT_FALSE(SetSimulatedLight(dir.File("missing.ini"), 0, {1, 1, 1, 1}, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(IniText, SetKeepsAFileWithoutFinalNewline) {
    IniText ini = IniText::Parse("[A]\nx=1");
    // The section is found whatever its case, and x=1 first gets the line end it lacked; otherwise
    // y=2 would run on in the same line. A section not yet there, as B below, is added at the end.
    ini.Set("a", "y", "2");
    ini.Set("B", "z", "3");
    EXPECT_EQ(ini.Text(), "[A]\nx=1\ny=2\n[B]\nz=3\n");
    EXPECT_EQ(ini.Value("b", "Z"), "3");
    EXPECT_FALSE(ini.Value("A", "z"));
}

// Our own format: '#' starts a comment, a section header is the whole line
// and of a key given twice the last value counts (the settings file, a
// private-profile file, takes the first; see IniLineScanner's tests).
TEST(IniText, ReadsTheSimulationFilesOwnRules) {
    const IniText ini = IniText::Parse("[A]\n#c=x\nk=1\nk=2\n[B] ; note\nj=3\n");
    EXPECT_EQ(ini.Value("A", "k"), "2");
    EXPECT_FALSE(ini.Value("A", "#c"));
    // Lines are counted from 0, so this is the header with a note behind it.
    EXPECT_EQ(ini.Lines()[4].kind, IniLine::Kind::Bad);
}

TEST(SimulationState, NumberListsTakeTabsAsSensorCountsDo) {
    const SimulationState state = ParseSimulationState("[Display0]\nMatrix=1\t2 3\t4 5 6 7 8\t 9\n");
    // Checked first because at() throws for a missing key, which would hide the reason for the
    // failure.
    ASSERT_TRUE(state.displays.count(0));
    EXPECT_EQ(state.displays.at(0).matrix, (std::array<uint16_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ParseSensorCounts("1\t2 3\t4"), (SensorCounts{1, 2, 3, 4}));
}
