// The write counts of the kept displays in the state folder: kept across
// restarts and kills, a damaged or missing file starting at zero, today's
// counts starting again at midnight, and saves coalesced.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "QtTestPrinters.h"
#include "TestFolder.h"
#include "WaitUntil.h"
#include "WriteCounts.h"

namespace {

using namespace std::chrono_literals;

// The store's clock, moved by the test.
struct FakeClock {
    // The same day as in the sample record of the damaged-file test, so that its counts for today
    // are still current when read.
    QDate today{2025, 3, 14};
    std::chrono::steady_clock::time_point now{};
    // Both functions read the fields through this, so moving the clock also affects stores that
    // are already open. The clock must therefore outlive each store made with it.
    WriteCountStore::Clock Get() {
        return {[this] { return today; }, [this] { return now; }};
    }
};

// The fields are manufacturer, product code, serial number and place of connection, in that order.
const WriteCountKey kVelk{"VLK", "0x2701", "SN 0042", ""};
// Two of the same model without a serial number, told apart by their port.
const WriteCountKey kUnnamedLeft{"VLK", "0x2701", "", "card0-DP-1"};
const WriteCountKey kUnnamedRight{"VLK", "0x2701", "", "card0-DP-2"};

// Each call of Store opens the same path anew, which stands for a restart of the program. Stores
// are locals of the tests and so end before the folder and the clock they use.
class WriteCountsTest : public ::testing::Test {
protected:
    QString Path() const { return folder.Path("state/lumen-tone-keeper/WriteCounts.ini"); }
    std::unique_ptr<WriteCountStore> Store() { return std::make_unique<WriteCountStore>(Path(), clock.Get()); }

    TestFolder folder;
    FakeClock clock;
};

TEST_F(WriteCountsTest, CountsSurviveARestartWhateverTheIdentityHolds) {
    // The equals sign, brackets, semicolon, line break, percent sign and outer spaces would each
    // upset a plain key=value file, so they come back intact only if they are escaped.
    const WriteCountKey odd{"V=K", "[0x1]", " ;x\n日本%20 ", "bus 7"};
    {
        auto store = Store();
        for (int i = 0; i < 3; ++i) store->CountMatrixWrite(kVelk);
        store->CountBrightnessWrite(kVelk);
        store->CountMatrixWrite(kUnnamedLeft);
        store->CountMatrixWrite(odd);
    }  // saved at the end
    auto store = Store();
    // The order is matrix today, brightness today, matrix in all, brightness in all. Three matrix
    // writes and one brightness write give {3, 1, 3, 1}, and Today adds the first two to 4.
    EXPECT_EQ(store->CountsOf(kVelk), (WriteCounts{3, 1, 3, 1}));
    EXPECT_EQ(store->CountsOf(kUnnamedLeft), (WriteCounts{1, 0, 1, 0}));
    EXPECT_EQ(store->CountsOf(kUnnamedRight), WriteCounts{});
    EXPECT_EQ(store->CountsOf(odd), (WriteCounts{1, 0, 1, 0}));
    EXPECT_EQ(store->CountsOf(kVelk).Today(), 4u);

    // The serial number tells a display wherever it is connected.
    store->CountMatrixWrite({"VLK", "0x2701", "SN 0042", "card1-HDMI-A-1"});
    EXPECT_EQ(store->CountsOf(kVelk).matrixInAll, 4u);

    // Parsing takes no clock, so the counts of an old day come back as written. The second record
    // also carries the largest 64-bit total, 2^64 - 1.
    const std::vector<DisplayWriteCounts> records = {
        {kVelk, {2025, 3, 14}, {3, 1, 90, 7}},
        {{"", "", "", odd.serialNumber}, {2024, 12, 31}, {0, 0, 18446744073709551615ull, 0}}};
    EXPECT_EQ(ParseWriteCounts(FormatWriteCounts(records)), records);
}

TEST_F(WriteCountsTest, ADamagedFileStartsAtZeroAndIsReplacedByTheNextSave) {
    const QByteArray good = "[Display]\nManufacturer=VLK\nProductCode=0x2701\nSerialNumber=SN%200042\nWhere=\n"
                            "Day=2025-03-14\nMatrixWritesToday=2\nBrightnessWritesToday=0\nMatrixWrites=40\n"
                            "BrightnessWrites=1\n";
    struct Case {
        const char* what;
        QByteArray text;
        uint64_t matrixInAll;  // of kVelk after reading
    };
    // A record counts whole or not at all. Cutting 20 bytes takes the 19 of the BrightnessWrites
    // line and the newline before it: MatrixWrites=40 is still readable, yet the total is 0. The
    // count too large is ten times 2^64. In the last case the padding is mere comment, so the size
    // alone rules the file out.
    const Case cases[] = {
        {"a whole record", good, 40},
        {"binary garbage", QByteArray("\x00\xff[Disp\x01lay]\n=\n\x80", 13), 0},
        {"cut short", good.left(good.size() - 20), 0},
        {"a count that is no number", QByteArray(good).replace("MatrixWrites=40", "MatrixWrites=4O"), 0},
        {"a negative count", QByteArray(good).replace("MatrixWrites=40", "MatrixWrites=-40"), 0},
        {"a count too large", QByteArray(good).replace("MatrixWrites=40", "MatrixWrites=184467440737095516160"), 0},
        {"more today than in all", QByteArray(good).replace("MatrixWrites=40", "MatrixWrites=1"), 0},
        {"no valid day", QByteArray(good).replace("2025-03-14", "2025-02-30"), 0},
        {"a damaged record beside a whole one", "[Display]\nManufacturer=VLK\nMatrixWrites=x\n" + good, 40},
        {"the same display twice: the first holds", good + QByteArray(good).replace("=40", "=50"), 40},
        {"too large to be ours", good + QByteArray(2 * 1024 * 1024, ';'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("state/lumen-tone-keeper/WriteCounts.ini", c.text);
        auto store = Store();
        EXPECT_EQ(store->CountsOf(kVelk).matrixInAll, c.matrixInAll);
        store->CountMatrixWrite(kVelk);
        ASSERT_TRUE(store->Save());
        // One record is left in each case: damaged ones and the second of a pair are not written
        // back.
        EXPECT_EQ(ParseWriteCounts(folder.Read("state/lumen-tone-keeper/WriteCounts.ini")).size(), 1u);
    }

    // A folder where the file should be: nothing to read, nothing saved, nothing stops.
    QFile::remove(Path());
    QDir().mkpath(Path());
    auto store = Store();
    // The count lives on in memory when it cannot be saved, so the failed Save must neither drop
    // it nor mark it as done.
    store->CountMatrixWrite(kVelk);
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(store->CountsOf(kVelk).matrixInAll, 1u);
    EXPECT_TRUE(store->SaveDueIn().has_value()) << "the counts wait for the next save";
}

TEST_F(WriteCountsTest, TodaysCountsStartAgainAtLocalMidnight) {
    auto store = Store();
    store->CountMatrixWrite(kVelk);
    store->CountBrightnessWrite(kVelk);
    ASSERT_TRUE(store->Save());

    // The day changes under an open store, so the counts have to roll over without a restart.
    clock.today = clock.today.addDays(1);
    EXPECT_EQ(store->CountsOf(kVelk), (WriteCounts{0, 0, 1, 1}));
    // This count is not saved, so the file still holds one write of each kind from the day before
    // when a second store reads it.
    store->CountMatrixWrite(kVelk);
    EXPECT_EQ(store->CountsOf(kVelk), (WriteCounts{1, 0, 2, 1}));
    // Yesterday's file read today: only its totals count.
    EXPECT_EQ(Store()->CountsOf(kVelk), (WriteCounts{0, 0, 1, 1}));
    // A clock set back is another day too.
    clock.today = clock.today.addDays(-5);
    EXPECT_EQ(store->CountsOf(kVelk).Today(), 0u);
}

TEST_F(WriteCountsTest, AMissingFolderStartsAtZeroAndIsMadePrivateAtTheFirstSave) {
    ASSERT_FALSE(QFileInfo::exists(folder.Path("state")));
    auto store = Store();
    EXPECT_EQ(store->CountsOf(kVelk), WriteCounts{});
    EXPECT_FALSE(QFileInfo::exists(folder.Path("state"))) << "reading creates nothing";
    store->CountMatrixWrite(kVelk);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(ParseWriteCounts(folder.Read("state/lumen-tone-keeper/WriteCounts.ini")).size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.Path("state/lumen-tone-keeper")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(WriteCountsTest, SavesAreCoalescedToOneAMinuteAndOneAtTheEnd) {
    auto store = Store();
    EXPECT_EQ(store->SaveDueIn(), std::nullopt);
    EXPECT_FALSE(store->SaveIfDue());
    clock.now += 10s;
    for (int i = 0; i < 500; ++i) store->CountMatrixWrite(kVelk);
    // The minute runs from the opening of the store, not from the first count: 60 s less the 10 s
    // passed leaves 50 s.
    EXPECT_EQ(store->SaveDueIn(), std::chrono::milliseconds(50s)) << "a minute after the start";
    EXPECT_FALSE(store->SaveIfDue());
    EXPECT_FALSE(QFileInfo::exists(Path())) << "no write on each count";

    clock.now += 50s;
    EXPECT_EQ(store->SaveDueIn(), std::chrono::milliseconds(0));
    ASSERT_TRUE(store->SaveIfDue());
    EXPECT_EQ(store->SaveDueIn(), std::nullopt);
    EXPECT_EQ(Store()->CountsOf(kVelk).matrixInAll, 500u);

    clock.now += 1s;
    store->CountMatrixWrite(kVelk);
    // The save began a new minute, of which 1 s has passed.
    EXPECT_EQ(store->SaveDueIn(), std::chrono::milliseconds(59s));
    EXPECT_FALSE(store->SaveIfDue());
    // Destroying the store saves what is pending without waiting for the remaining 59 s.
    store.reset();  // the end
    EXPECT_EQ(Store()->CountsOf(kVelk).matrixInAll, 501u);
}

TEST_F(WriteCountsTest, AKilledSaverLeavesAWholeFile) {
    {
        auto store = Store();
        store->CountMatrixWrite(kVelk);
        ASSERT_TRUE(store->Save());
    }
    // The child never leaves its loop, so it cannot run on into the test framework; SIGKILL ends
    // it at an arbitrary point of a save.
    const pid_t saver = ::fork();
    if (saver == 0) {
        WriteCountStore store(Path(), clock.Get());
        for (;;) {
            store.CountMatrixWrite(kVelk);
            store.Save();
        }
    }
    // Each poll reads the file while the child may be replacing it. Waiting for more than 200 lets
    // many saves go by before the kill.
    ASSERT_TRUE(WaitUntil([&] { return Store()->CountsOf(kVelk).matrixInAll > 200; }, 20s));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);

    // Read after the child has been reaped, so nothing writes any more. Opening this store is also
    // the start that clears away leftovers, which the folder listing below relies on.
    const uint64_t kept = Store()->CountsOf(kVelk).matrixInAll;
    EXPECT_GT(kept, 200u);
    // What the killed writer left half-written beside the file goes at the next start.
    EXPECT_EQ(QDir(folder.Path("state/lumen-tone-keeper")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"WriteCounts.ini"});
}

}  // namespace
