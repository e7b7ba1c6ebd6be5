// The tray program on a simulated display that misbehaves mid-run: it keeps
// running and handling events, writes no matrix from a reading that failed,
// and follows the light again once the display answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "WaitUntil.h"
#include "WholeProgram.h"

namespace {

constexpr Light kLightA{1436, 1249, 677, 254};
constexpr Light kLightB{900, 1000, 1100, 600};
constexpr Light kLightC{1200, 1100, 800, 400};
constexpr Light kLightD{1000, 1000, 1000, 800};

std::string Text(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) text += std::to_string(b) + " ";
    return text;
}

class DisplayFaultsTest : public ::testing::Test {
protected:
    // Waits until the display holds the matrix of `light`.
    bool DisplayFollows(const Light& light, int timeoutMs) {
        const std::vector<uint8_t> expected = ExpectedMatrix(light);
        return WaitUntil(
            [&] {
                const auto writes = MatrixWrites(ReadTrafficLog(program.LogPath()));
                return !writes.empty() && writes.back().bytes == expected;
            },
            std::chrono::milliseconds(timeoutMs));
    }

    // Holds the fault for a while; the program must stay up all along.
    void Hold(int ms) {
        EXPECT_FALSE(WaitUntil([&] { return !program.Running(); }, std::chrono::milliseconds(ms)))
            << "the program ended";
    }

    WholeProgram program;
};

TEST_F(DisplayFaultsTest, SurvivesADisplayThatStopsAnswersBadlyAndComesBack) {
    program.SetDisplay(kLightA);
    program.Start();
    ASSERT_TRUE(DisplayFollows(kLightA, 30000)) << "no matrix for the first light\n" << program.Diagnostics();

    // New light, and the display stops answering after two more messages: the
    // reading that sees the change is cut after its red channel, and the
    // following ones fail entirely. Long enough for three turns to pass.
    const int before = program.MatrixWriteCount();
    program.SetDisplay(kLightB, "StopAnsweringAfter=2\n");
    Hold(12000);
    program.SetDisplay(kLightB, "BadChecksum=1\n");
    Hold(5000);
    EXPECT_EQ(program.MatrixWriteCount(), before) << "a matrix was written while no reading succeeded";

    // Every other read fails: the retries get every reading through.
    program.SetDisplay(kLightC, "FailEveryOtherRead=1\n");
    EXPECT_TRUE(DisplayFollows(kLightC, 20000)) << "did not follow the light through failing reads\n"
                                                << program.Diagnostics();

    program.SetDisplay(kLightD);
    EXPECT_TRUE(DisplayFollows(kLightD, 15000)) << "did not follow the light once the display answered again\n"
                                                << program.Diagnostics();
    ASSERT_TRUE(program.Running());

    // The display that answers again gets the last matrix at once, with no
    // new reading behind it; every other matrix comes from a sound reading.
    for (const MatrixWrite& w : MatrixWrites(ReadTrafficLog(program.LogPath()))) {
        EXPECT_TRUE(w.afterCompleteReading || w.repeatsLastMatrix)
            << "matrix at " << w.ms << " follows a failed transfer";
        EXPECT_EQ(Text(w.bytes), Text(ExpectedMatrix(w.reading))) << "matrix at " << w.ms;
    }
    // Handling events never stopped for long, failing transfers included
    // (each adds plain pauses of 100 ms). The interface thread wakes only
    // for what the keepers report, so the meter writes a line only for the
    // seconds in which it woke (none while no reading succeeds).
    const std::vector<int> stalls = program.StallsPerSecond();
    ASSERT_GT(stalls.size(), 8u);
    EXPECT_LT(*std::max_element(stalls.begin() + 5, stalls.end()), 1000);
}

}  // namespace
