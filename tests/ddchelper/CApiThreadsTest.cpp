// The exported C API from several threads over two simulated displays, as a
// program that keeps each display on a thread of its own calls it, while the
// room light of one changes and another thread scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "DDCHelper.h"
#include "SimulationFile.h"
#include "SimulationState.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Must stay a multiple of MatrixEvery, so that the last turn writes a matrix: the final check
// expects the base plus Turns in it.
constexpr int Turns = 60;
constexpr int MatrixEvery = 5;  // turns

// Builds the 23-byte matrix message, values high byte first. Indices 0, 4 and 8 are the diagonal
// of a 3x3 matrix, the ones divisible by 4; the rest are zero.
Bytes Matrix(uint16_t diagonal) {
    Bytes m = {0x03, 0xFE, 0x08, 0x00, 0x05};
    for (int i = 0; i < 9; ++i) {
        const uint16_t v = i % 4 == 0 ? diagonal : 0;
        m.push_back(uint8_t(v >> 8));
        m.push_back(uint8_t(v & 0xFF));
    }
    return m;
}

// Writes a handle just as the log does, eight upper-case digits, so it can serve as the key when
// log lines are counted.
std::string HandleText(int32_t handle) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", uint32_t(handle));
    return text;
}

// One display's turns: four sensor queries, now and then a matrix. The red
// counts it saw go to `reds`.
void KeepDisplay(int32_t handle, uint16_t matrixBase, std::vector<int>* reds) {
    for (int turn = 1; turn <= Turns; ++turn) {
        for (uint8_t ch = 0; ch < 4; ++ch) {
            const Bytes q = {0x01, 0xFE, 0x0C, 0x00, 0x02, ch};
            // A query and its read belong together, as the reply answers the query before it. One
            // thread per display keeps the pair unbroken, while the other display's transfers may
            // fall in between.
            ASSERT_EQ(DDCCIWrite(handle, q.data(), 6), DDCHELPER_OK);
            uint8_t reply[10];
            uint8_t length = sizeof reply;
            ASSERT_EQ(DDCCIRead(handle, reply, &length), DDCHELPER_OK);
            // An ASSERT on this thread ends just this function, and the display then has fewer
            // than Turns red counts, which the checks after the joins also notice.
            ASSERT_EQ(reply[6], ch) << "the reply to this display's own query";
            if (ch == 0) reds->push_back(reply[7] | reply[8] << 8);
        }
        if (turn % MatrixEvery == 0) {
            // The value names both display and turn: 1005 to 1060 for the first, 2005 to 2060 for
            // the second. A matrix sent to the wrong display would show.
            const Bytes m = Matrix(uint16_t(matrixBase + turn));
            ASSERT_EQ(DDCCIWrite(handle, m.data(), uint8_t(m.size())), DDCHELPER_OK);
        }
    }
}

}  // namespace

TEST(CApiThreads, TwoDisplaysKeptSideBySideWhileTheLightChangesAndAScanRuns) {
    TempFolder dir;
    const std::string sim = dir.File("sim.ini");
    const std::string log = dir.File("IIC_Log.txt");
    WriteText(sim, "[Display0]\nMonitorName=Velk VX27\nSensor=1000 1 1 1\n"
                   "[Display1]\nMonitorName=Velk VX24\nSensor=2000 1 1 1\n");
    ::setenv("DDCHELPER_SIMULATION", sim.c_str(), 1);
    ASSERT_EQ(InitDDCHelper(), DDCHELPER_OK);
    ASSERT_EQ(EnableLog(log.c_str(), 1), DDCHELPER_OK);
    int32_t handle[2] = {};
    ASSERT_EQ(EnumGetFirst(&handle[0]), DDCHELPER_OK);
    ASSERT_EQ(EnumGetNext(&handle[1]), DDCHELPER_OK);

    std::vector<int> reds[2];
    // Keeps the light and scan threads running for as long as the displays are kept. It is set
    // after the first two joins, and before the last two, which would otherwise wait for ever.
    std::atomic<bool> kept{false};
    std::thread first(KeepDisplay, handle[0], 1000, &reds[0]);
    std::thread second(KeepDisplay, handle[1], 2000, &reds[1]);
    std::thread light([&] {
        std::string error;
        // Red only rises, from just above the file's 2000, so the counts the second display reads
        // must come out sorted whatever the timing.
        for (int red = 2001; !kept; ++red) ASSERT_TRUE(SetSimulatedLight(sim, 1, {uint16_t(red), 1, 1, 1}, &error));
    });
    std::thread scan([&] {
        while (!kept) {
            int32_t h[2] = {};
            ASSERT_EQ(EnumGetFirst(&h[0]), DDCHELPER_OK);
            ASSERT_EQ(EnumGetNext(&h[1]), DDCHELPER_OK);
            // Scanning again gives a display that has not moved the same handle, so the threads
            // that hold one can go on using it.
            ASSERT_EQ(h[0], handle[0]);
            ASSERT_EQ(h[1], handle[1]);
            uint8_t edid[DDCHELPER_EDID_SIZE];
            ASSERT_EQ(ReadEDID(h[1], edid), DDCHELPER_OK);
            ASSERT_EQ(std::string(reinterpret_cast<char*>(edid) + 95, 9), "Velk VX24");
        }
    });
    first.join();
    second.join();
    kept = true;
    light.join();
    scan.join();
    ASSERT_EQ(DeinitDDCHelper(), DDCHELPER_OK);
    ::unsetenv("DDCHELPER_SIMULATION");

    EXPECT_EQ(std::count(reds[0].begin(), reds[0].end(), 1000), Turns) << "the first display's light never changed";
    ASSERT_EQ(reds[1].size(), size_t(Turns));
    EXPECT_TRUE(std::is_sorted(reds[1].begin(), reds[1].end())) << "the second display follows its light";
    // The first query may come before or after the first change of light, so 2000 is the least it
    // can see, not the exact value.
    EXPECT_GE(reds[1].front(), 2000);

    // No update of the shared state file is lost.
    const SimulationState state = ParseSimulationState(ReadText(SimulationStatePath(sim)));
    for (int i = 0; i < 2; ++i) {
        const SimDisplayState& d = state.displays.at(i);
        // 4 * 60 = 240 queries and 60 / 5 = 12 matrices each. Both displays share one state file,
        // so an update that overwrote another's would leave a count short.
        EXPECT_EQ(d.sensorQueries, uint64_t(4 * Turns)) << i;
        EXPECT_EQ(d.matrixWrites, uint64_t(Turns / MatrixEvery)) << i;
        ASSERT_TRUE(d.matrix) << i;
        EXPECT_EQ((*d.matrix)[0], 1000 * (i + 1) + Turns) << "each display keeps its own last matrix";
    }

    // Whole lines only, each display's transfers all there.
    const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [A-Za-z]+ handle=(0x[0-9A-F]{8}|-)( \[[^\]]*\])? )"
                           R"(-> (0|0x[0-9A-F]{4}) \([a-z ]+\))");
    std::map<std::string, int> writesOf;
    std::istringstream lines(ReadText(log));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // Two calls writing at once could mix their text; a line broken that way would not match
        // the whole pattern.
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        // The first group is the handle. Counting writes alone leaves out the scan thread, which
        // just enumerates and reads EDIDs.
        if (line.find(" DDCCIWrite ") != std::string::npos) ++writesOf[m[1]];
    }
    // 240 queries plus 12 matrices make 252 lines for each display.
    for (const int32_t h : handle) EXPECT_EQ(writesOf[HandleText(h)], 4 * Turns + Turns / MatrixEvery) << HandleText(h);
}
