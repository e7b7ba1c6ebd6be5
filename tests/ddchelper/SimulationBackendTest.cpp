/*
 * Runs SimulationBackend on real files in a temporary folder: an ini file that describes the
 * displays, and a ".state" file beside it where the backend records what they were sent. The tests
 * edit the ini file between calls, and a running backend takes up the change at its next Enumerate
 * or Open. Traffic goes through a BusLease from Open, and its effects are checked by parsing the
 * state file. Problems arrive through a callback that collects them in the fixture, so their
 * number can be checked.
 */
#include "SimulationBackend.h"

#include <gtest/gtest.h>

#include "DdcFraming.h"
#include "SafeFile.h"
#include "SimulationFile.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Fixture {
    // Must stay above `path`, which is initialised from it: members are initialised in the order
    // they are declared.
    TempFolder dir;
    std::string path = dir.File("sim.ini");
    std::vector<std::string> reports;

    // The callback keeps `this`, so the fixture must outlive the backend. Declaring the backend
    // after the fixture in a test ensures that.
    std::unique_ptr<SimulationBackend> Start() {
        return std::make_unique<SimulationBackend>(path, [this](const std::string& r) { reports.push_back(r); });
    }
    // Reads and parses the file on each call, so a result kept in a variable does not follow later
    // writes.
    SimulationState State() const { return ParseSimulationState(ReadText(path + ".state")); }
    // The file replaced as a whole, as an editor or ltkctl sim do.
    ::testing::AssertionResult Replace(const std::string& text) const {
        std::string error;
        if (ltk::ReplaceFile(path, text, 0666, &error)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << error;
    }
};

// The red count the display reports, through its bus like the library does.
int RedCount(SimulationBackend& backend, const std::string& display = "Display0") {
    // The lease is held until the function returns. Any failure gives -1, which no 16-bit count
    // can equal.
    BusLease bus = backend.Open(display);
    if (!bus) return -1;
    const Bytes query = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    if (bus->Write(0x37, ddcci::EncodeHostMessage(query)) != 0) return -1;
    // Exactly the length of a sensor reply: two header bytes, seven of body and the checksum.
    Bytes raw(10);
    if (bus->Read(0x37, raw) != 10) return -1;
    // Low byte first: 2500 is 0x09C4 and arrives as 0xC4, 0x09.
    return raw[7] | raw[8] << 8;
}

}  // namespace

TEST(SimulationBackend, ReadsTheFileAgainWhenItChanges) {
    Fixture f;
    WriteText(f.path, "[Display0]\nSensor=100 2 3 4\n");
    auto backend = f.Start();
    EXPECT_EQ(backend->Enumerate(), std::vector<std::string>{"Display0"});
    EXPECT_EQ(RedCount(*backend), 100);

    std::string error;
    // Edits the file behind the backend's back; the same backend object has to notice.
    ASSERT_TRUE(SetSimulatedLight(f.path, 0, {2500, 2, 3, 4}, &error)) << error;
    EXPECT_EQ(RedCount(*backend), 2500) << "a program that runs on sees the new light";

    // Display numbers may have gaps: the names come from the section headings.
    ASSERT_TRUE(f.Replace("[Display0]\nSensor=7 2 3 4\n[Display3]\nSensor=33 0 0 0\n"));
    EXPECT_EQ(backend->Enumerate(), (std::vector<std::string>{"Display0", "Display3"}));
    EXPECT_EQ(RedCount(*backend, "Display3"), 33);

    ASSERT_TRUE(f.Replace("[Display3]\nSensor=34 0 0 0\n"));
    // Open itself takes up the changed file; no Enumerate comes before it here.
    EXPECT_FALSE(backend->Open("Display0")) << "a display taken out of the file is gone";
    EXPECT_EQ(RedCount(*backend, "Display3"), 34);
    EXPECT_TRUE(f.reports.empty());
}

TEST(SimulationBackend, ReportsProblemsOncePerChange) {
    Fixture f;
    WriteText(f.path, "[Display0]\nSensor=lots\n");
    auto backend = f.Start();
    backend->Enumerate();
    backend->Open("Display0");
    // Both calls above meet the bad line, but the file did not change between them, so there is
    // one report.
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_NE(f.reports[0].find(f.path), std::string::npos);
    EXPECT_NE(f.reports[0].find("line 2"), std::string::npos);

    ASSERT_TRUE(f.Replace("[Display0]\nSensor=lots\nFailReads=2\n"));
    backend->Enumerate();
    backend->Enumerate();
    EXPECT_EQ(f.reports.size(), 3u);
}

TEST(SimulationBackend, MissingFileGivesNoDisplaysUntilItAppears) {
    Fixture f;
    auto backend = f.Start();
    EXPECT_TRUE(backend->Enumerate().empty());
    EXPECT_TRUE(backend->Enumerate().empty());
    // Two lookups of a missing file give a single report.
    EXPECT_EQ(f.reports.size(), 1u);
    // A bare section heading is enough to make a display.
    WriteText(f.path, "[Display0]\n");
    EXPECT_EQ(backend->Enumerate().size(), 1u);
}

TEST(SimulationBackend, StateFileShowsWhatTheDisplayKeepsAndSurvivesARestart) {
    Fixture f;
    WriteText(f.path, "[Display0]\n[Display1]\n");
    {
        auto backend = f.Start();
        // Checked before any message is sent; at() would throw if the section were not there.
        EXPECT_EQ(f.State().displays.at(1).messages, 0u) << "each display has its section from the start";
        BusLease bus = backend->Open("Display1");
        // The same 23-byte layout as a real matrix write: after the five-byte prefix, 0x04 0x00
        // puts 1024 on the diagonal and the rest is zero.
        const Bytes matrix = {0x03, 0xFE, 0x08, 0x00, 0x05, 0x04, 0x00, 0, 0, 0,    0,   0,
                              0,    0x04, 0x00, 0,    0,    0,    0,    0, 0, 0x04, 0x00};
        ASSERT_EQ(bus->Write(0x37, ddcci::EncodeHostMessage(matrix)), 0);
        ASSERT_EQ(bus->Write(0x37, ddcci::EncodeHostMessage(Bytes{0x03, 0x10, 0x00, 0xC8})), 0);
        EXPECT_EQ(backend->InstallDriver(0, 1), 0);
        const SimulationState state = f.State();
        // Counted for the simulation as a whole, not under a display.
        EXPECT_EQ(state.installDriverCalls, 1u);
        const SimDisplayState& d = state.displays.at(1);
        EXPECT_EQ(d.messages, 2u);
        EXPECT_EQ(d.matrixWrites, 1u);
        EXPECT_EQ(d.matrix, (std::array<uint16_t, 9>{1024, 0, 0, 0, 1024, 0, 0, 0, 1024}));
        EXPECT_EQ(d.vcp.at(0x10), 200);
        // Display0 was sent nothing, so its matrix stays unset instead of being zero.
        EXPECT_FALSE(state.displays.at(0).matrix);
    }
    // Read once the lease and the backend are gone, so the text is what a restart will find.
    const std::string text = ReadText(f.path + ".state");
    EXPECT_NE(text.find("Matrix=1024 0 0 0 1024 0 0 0 1024\n"), std::string::npos) << text;
    // The VCP code in the key is hexadecimal, the value decimal: code 0x10 set to 0x00C8 gives
    // VCP10=200.
    EXPECT_NE(text.find("VCP10=200\n"), std::string::npos) << text;

    auto again = f.Start();
    // The temporary lease lives to the end of the full expression, long enough for the write.
    ASSERT_EQ(again->Open("Display1")->Write(0x37, ddcci::EncodeHostMessage(Bytes{0x03, 0x12, 0x00, 0x01})), 0);
    const SimulationState state = f.State();
    // Two messages before the restart and one after it.
    EXPECT_EQ(state.displays.at(1).messages, 3u) << "counts go on from the state file";
    EXPECT_EQ(state.displays.at(1).matrixWrites, 1u);
    EXPECT_EQ(state.installDriverCalls, 1u);
}

TEST(SimulationBackend, TakesUpStateWrittenByAnotherProcess) {
    Fixture f;
    WriteText(f.path, "[Display0]\n");
    auto mine = f.Start();
    // Both backends start before either writes, so what they loaded at the start lacks the other's
    // message.
    auto other = f.Start();
    ASSERT_EQ(other->Open("Display0")->Write(0x37, ddcci::EncodeHostMessage(Bytes{0x03, 0x10, 0x00, 0x05})), 0);
    ASSERT_EQ(mine->Open("Display0")->Write(0x37, ddcci::EncodeHostMessage(Bytes{0x03, 0x12, 0x00, 0x06})), 0);
    const SimDisplayState d = f.State().displays.at(0);
    // `mine` has to read the state again before adding its own message. Writing from its old copy
    // would leave a count of 1 and lose code 0x10.
    EXPECT_EQ(d.messages, 2u);
    EXPECT_EQ(d.vcp.at(0x10), 5);
    EXPECT_EQ(d.vcp.at(0x12), 6);
}

TEST(SimulationBackend, UnwritableStateIsReportedOnceAndTheDisplayStillAnswers) {
    Fixture f;
    // A folder blocks the file for whichever user runs the tests; permission bits would not stop
    // root.
    std::filesystem::create_directory(f.path + ".state");  // a folder where the file should go
    WriteText(f.path, "[Display0]\n");
    auto backend = f.Start();
    // The section has no Sensor line, so this is the default red count.
    EXPECT_EQ(RedCount(*backend), 300);
    EXPECT_EQ(RedCount(*backend), 300);
    // Both queries try to record state and fail, yet the problem is reported a single time.
    EXPECT_EQ(f.reports.size(), 1u);
}

namespace {

// The matrix expected in the state file after a display has been reset by power-off, re-plug or
// resume.
constexpr std::array<uint16_t, 9> kNeutral{1024, 0, 0, 0, 1024, 0, 0, 0, 1024};

// Sends a matrix of 2048 on the diagonal and brightness 200.
void SendPicture(SimulationBackend& backend, const std::string& display) {
    // The ASSERT macros here leave just this function; the calling test continues.
    BusLease bus = backend.Open(display);
    ASSERT_TRUE(bus) << display;
    // 0x08 0x00 is 2048, different from the neutral 1024, so a reset that did not happen would
    // show.
    const Bytes matrix = {0x03, 0xFE, 0x08, 0x00, 0x05, 0x08, 0x00, 0, 0, 0,    0,   0,
                          0,    0x08, 0x00, 0,    0,    0,    0,    0, 0, 0x08, 0x00};
    ASSERT_EQ(bus->Write(0x37, ddcci::EncodeHostMessage(matrix)), 0);
    ASSERT_EQ(bus->Write(0x37, ddcci::EncodeHostMessage(Bytes{0x03, 0x10, 0x00, 0xC8})), 0);
}

}  // namespace

TEST(SimulationBackend, ADisplaySwitchedOffAnswersNothingAndComesBackNeutral) {
    Fixture f;
    // Ends inside the [Display0] section, so a line appended to it becomes a key of that display.
    const std::string display = "[Display0]\nMonitorName=Velk VX27\nSensor=100 2 3 4\n";
    WriteText(f.path, display);
    auto backend = f.Start();
    SendPicture(*backend, "Display0");

    ASSERT_TRUE(f.Replace(display + "PoweredOff=1\n"));
    EXPECT_EQ(backend->Enumerate(), std::vector<std::string>{"Display0"}) << "still on its bus";
    // The bus still opens, as the block below shows; it is the DDC/CI exchange that fails.
    EXPECT_EQ(RedCount(*backend), -1);
    {
        BusLease bus = backend->Open("Display0");
        ASSERT_TRUE(bus);
        // The first eight bytes of an EDID are a fixed header, which makes them easy to check.
        Bytes edid(8);
        EXPECT_EQ(bus->Write(0x50, Bytes{0x00}), 0);
        EXPECT_EQ(bus->Read(0x50, edid), 8);
        EXPECT_EQ(edid, (Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00})) << "the EDID still reads";
    }

    ASSERT_TRUE(f.Replace(display + "PoweredOff=0\n"));
    EXPECT_EQ(RedCount(*backend), 100);
    const SimDisplayState d = f.State().displays.at(0);
    EXPECT_EQ(d.matrix, kNeutral) << "back from off with its own picture";
    // The brightness set by SendPicture is forgotten along with the matrix.
    EXPECT_TRUE(d.vcp.empty());
    // SendPicture's write alone: the reset to neutral is not counted as a matrix write, nor does
    // it clear the counter.
    EXPECT_EQ(d.matrixWrites, 1u);
}

TEST(SimulationBackend, UnpluggingAndPluggingIntoAnotherPortChangesTheDisplaysName) {
    Fixture f;
    const std::string display = "[Display0]\nSensor=100 2 3 4\n";
    WriteText(f.path, display);
    auto backend = f.Start();
    SendPicture(*backend, "Display0");

    ASSERT_TRUE(f.Replace(display + "Unplugged=1\n"));
    EXPECT_TRUE(backend->Enumerate().empty());
    EXPECT_FALSE(backend->Open("Display0"));

    ASSERT_TRUE(f.Replace(display + "Port=2\n"));
    EXPECT_EQ(backend->Enumerate(), std::vector<std::string>{"Display0.port2"});
    EXPECT_FALSE(backend->Open("Display0")) << "the name from before the re-plug is gone";
    EXPECT_EQ(RedCount(*backend, "Display0.port2"), 100);
    // The state stays under number 0 whatever the port; the port changes the name but not the
    // section.
    EXPECT_EQ(f.State().displays.at(0).matrix, kNeutral);

    // Moved straight to another port, without a time unplugged in between.
    SendPicture(*backend, "Display0.port2");
    // The change of port is by itself a re-plug, so it must reset the 2048 matrix just sent.
    ASSERT_TRUE(f.Replace(display + "Port=3\n"));
    EXPECT_EQ(backend->Enumerate(), std::vector<std::string>{"Display0.port3"});
    EXPECT_EQ(f.State().displays.at(0).matrix, kNeutral);
}

TEST(SimulationBackend, EachNewResumeMarkResetsTheDisplayWhichKeepsAnswering) {
    Fixture f;
    const std::string display = "[Display0]\nSensor=100 2 3 4\n";
    WriteText(f.path, display);
    auto backend = f.Start();
    SendPicture(*backend, "Display0");
    ASSERT_TRUE(f.Replace(display + "Resumes=1\n"));
    // This query makes the backend read the file again and so apply the reset; the state is looked
    // at afterwards.
    EXPECT_EQ(RedCount(*backend), 100);
    EXPECT_EQ(f.State().displays.at(0).matrix, kNeutral);

    SendPicture(*backend, "Display0");
    // The new red count proves the file was read again, so the matrix is kept because the mark is
    // unchanged and not because the edit was missed.
    ASSERT_TRUE(f.Replace(display + "Resumes=1\nSensor=101 2 3 4\n"));
    EXPECT_EQ(RedCount(*backend), 101);
    EXPECT_NE(f.State().displays.at(0).matrix, kNeutral) << "the same mark again is no new resume";
}

TEST(SimulationBackend, AccountsTheProcessorTimeOfItsBusCallsInTheStateFile) {
    Fixture f;
    WriteText(f.path, "[Display0]\nSensor=100 2 3 4\n");
    auto backend = f.Start();
    // Starting the backend writes the state file but costs no bus time.
    EXPECT_EQ(f.State().busCpuMicroseconds, 0u);
    // Each query writes the state file: far more than a microsecond in all.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(RedCount(*backend), 100);
    const uint64_t spent = f.State().busCpuMicroseconds;
    EXPECT_GT(spent, 0u);
    // Kept across a restart, as every other count of the file.
    backend = f.Start();
    EXPECT_EQ(RedCount(*backend), 100);
    // The query after the restart adds its own time, so the sum may grow but must not fall below
    // the earlier one.
    EXPECT_GE(f.State().busCpuMicroseconds, spent);
    // The account reads back as it was written.
    const SimulationState parsed = ParseSimulationState(ReadText(f.path + ".state"));
    // Compares whole texts, so a field that parsing or formatting dropped would show up here too.
    EXPECT_EQ(FormatSimulationState(parsed), ReadText(f.path + ".state"));
}
