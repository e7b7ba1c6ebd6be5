// The tray program under random changes of the room light for a long time
// (LTK_SOAK_SECONDS, two minutes by default; bench/soak runs it for hours):
// memory does not grow, the library log keeps its bound, the display always
// reports the light in force, and every matrix it received is the gains of
// the reading that produced it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <random>

#include "WaitUntil.h"
#include "WholeProgram.h"

namespace {

constexpr qint64 kLogBound = 1024 * 1024;

struct LightChange {
    qint64 ms;
    Light light;
};

// Bright, slightly changed, dim (averaged) or dark, with a pause before
// the next change from 0.3 to 8 s.
class RandomRoom {
public:
    explicit RandomRoom(uint32_t seed) : random_(seed) {}

    Light Next(const Light& now) {
        const int kind = Uniform(0, 9);
        if (kind <= 4) return {Uniform(200, 4000), Uniform(200, 4000), Uniform(200, 4000), Uniform(10, 3000)};
        if (kind <= 6) {  // within 4 %: no change to follow
            Light next = now;
            for (int& c : next) c = std::clamp(c + c * Uniform(-4, 4) / 100, 2, 65535);
            return next;
        }
        if (kind == 7) return {Uniform(2, 400), Uniform(2, 400), Uniform(2, 400), Uniform(2, 9)};
        return {Uniform(0, 1), Uniform(0, 1), Uniform(0, 1), Uniform(0, 1)};
    }
    int PauseMs() { return Uniform(300, 8000); }

private:
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    std::mt19937 random_;
};

Light InForce(const std::vector<LightChange>& changes, qint64 ms) {
    Light light = changes.front().light;
    for (const LightChange& c : changes)
        if (c.ms <= ms) light = c.light;
    return light;
}

bool ChangedDuring(const std::vector<LightChange>& changes, qint64 from, qint64 to) {
    return std::any_of(changes.begin(), changes.end(),
                       [&](const LightChange& c) { return c.ms >= from && c.ms <= to; });
}

std::string Text(const Light& l) {
    return std::to_string(l[0]) + " " + std::to_string(l[1]) + " " + std::to_string(l[2]) + " " + std::to_string(l[3]);
}

TEST(SoakTest, FollowsRandomLightWithoutGrowingOrWritingAWrongMatrix) {
    const int seconds =
        qEnvironmentVariableIsSet("LTK_SOAK_SECONDS") ? qEnvironmentVariableIntValue("LTK_SOAK_SECONDS") : 120;
    const uint32_t seed = uint32_t(QDateTime::currentMSecsSinceEpoch());
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRoom room(seed);

    WholeProgram program;
    std::vector<LightChange> changes{{0, {1436, 1249, 677, 254}}};
    program.SetDisplay(changes.back().light);
    program.Start();
    ASSERT_TRUE(WaitUntil([&] { return program.MatrixWriteCount() >= 1; }, std::chrono::seconds(30)))
        << program.Diagnostics();

    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 end = start + qint64(seconds) * 1000;
    std::vector<std::pair<qint64, qint64>> rss;  // (ms since start, KiB)
    qint64 nextSample = start;
    while (QDateTime::currentMSecsSinceEpoch() < end && program.Running()) {
        const Light next = room.Next(changes.back().light);
        program.SetDisplay(next);
        changes.push_back({QDateTime::currentMSecsSinceEpoch(), next});
        const qint64 until = std::min(end, QDateTime::currentMSecsSinceEpoch() + room.PauseMs());
        while (QDateTime::currentMSecsSinceEpoch() < until) {
            if (QDateTime::currentMSecsSinceEpoch() >= nextSample) {
                rss.emplace_back(QDateTime::currentMSecsSinceEpoch() - start, program.RssKib());
                nextSample += 5000;
            }
            WaitUntil([] { return false; }, std::chrono::milliseconds(100));
        }
    }
    // One last bright change, held long enough to be followed.
    const Light last{1000, 1000, 1000, 800};
    program.SetDisplay(last);
    changes.push_back({QDateTime::currentMSecsSinceEpoch(), last});
    const std::vector<uint8_t> lastMatrix = ExpectedMatrix(last);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto writes = MatrixWrites(ReadTrafficLog(program.LogPath()));
            return !writes.empty() && writes.back().bytes == lastMatrix;
        },
        std::chrono::seconds(15)))
        << "the last light was not followed\n"
        << program.Diagnostics();
    ASSERT_TRUE(program.Running());
    rss.emplace_back(QDateTime::currentMSecsSinceEpoch() - start, program.RssKib());

    // Memory: once warm (a quarter into the run), the resident size stays put.
    const auto warm = std::find_if(rss.begin(), rss.end(), [&](const auto& s) { return s.first >= seconds * 250; });
    ASSERT_NE(warm, rss.end());
    const qint64 growth = rss.back().second - warm->second;
    std::printf("soak: %d s, %zu light changes, rss %lld KiB warm, %lld KiB at the end, growth %lld KiB\n", seconds,
                changes.size(), static_cast<long long>(warm->second), static_cast<long long>(rss.back().second),
                static_cast<long long>(growth));
    EXPECT_LE(growth, 1024) << "resident memory grew";

    // The library log keeps its bound.
    EXPECT_LE(QFileInfo(program.LogPath()).size(), kLogBound);
    EXPECT_LE(QFileInfo(program.LogPath() + ".1").size(), kLogBound);

    // The log keeps its current file and the one before; what rotated out
    // earlier is not checked.
    const std::vector<TrafficEntry> log = ReadTrafficLog(program.LogPath());
    int checkedReads = 0;
    for (const SensorRead& r : SensorReads(log)) {
        if (ChangedDuring(changes, r.firstMs - 50, r.lastMs + 5)) continue;
        Light expected = InForce(changes, r.firstMs);
        for (int& c : expected) c = std::max(c, 1);  // a count of 0 is reported as 1
        EXPECT_EQ(Text(r.counts), Text(expected)) << "reading at " << r.firstMs;
        ++checkedReads;
    }
    const std::vector<MatrixWrite> writes = MatrixWrites(log);
    for (const MatrixWrite& w : writes) {
        EXPECT_TRUE(w.afterCompleteReading) << "matrix at " << w.ms;
        EXPECT_EQ(w.bytes, ExpectedMatrix(w.reading)) << "matrix at " << w.ms << " for " << Text(w.reading);
    }
    std::printf("soak: %d readings checked against the light in force, %zu matrices against their gains\n",
                checkedReads, writes.size());
    EXPECT_GT(checkedReads, seconds / 4);
    EXPECT_GE(writes.size(), 2u);
}

}  // namespace
