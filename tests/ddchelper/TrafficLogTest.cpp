/*
 * Checks the log of the bus traffic: its size bound, its batching and its behaviour under several
 * threads. A line passes through Write, may be kept for up to a second, and reaches the file when
 * a later line, a failure, a rotation, Flush, Close or the end of the log brings it out. When a
 * line would take the file past the bound, the file becomes the one old file, with .1 added to its
 * name, and a new one begins. The batching tests replace the clock, so that they can read the file
 * between two lines without waiting.
 */
#include "TrafficLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "TempFolder.h"

namespace fs = std::filesystem;

TEST(TrafficLog, StaysWithinTwoFilesOfTheBound) {
    TempFolder dir;
    const std::string path = dir.File("IIC_Log.txt");
    constexpr size_t bound = 1000;
    TrafficLog log(bound);
    log.Open(path);
    ASSERT_TRUE(log.IsOpen());
    // With a three-digit number a line takes 83 bytes, time and line end included. Twelve of them
    // make 996, so 500 lines rotate the file many times and .1 is replaced again and again.
    for (int i = 0; i < 500; ++i)
        log.Write("DDCCIWrite handle=0x4C540001 [01 FE 0C 00 02 00] -> 0 #" + std::to_string(i));
    // Closing writes the kept lines; the sizes and the newest line can be checked only after it.
    log.Close();
    EXPECT_LE(fs::file_size(path), bound);
    EXPECT_LE(fs::file_size(path + ".1"), bound);
    EXPECT_GT(fs::file_size(path + ".1"), bound / 2);
    EXPECT_FALSE(fs::exists(path + ".2"));
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("#499\n"), std::string::npos) << "the newest line is in the current file";
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} DDCCIWrite)")));
}

TEST(TrafficLog, AppendsToAnExistingLogAndCountsItsSize) {
    TempFolder dir;
    const std::string path = dir.File("log.txt");
    WriteText(path, std::string(950, 'x') + "\n");
    TrafficLog log(1000);
    log.Open(path);
    // 951 bytes are there already and this line takes 94, which makes 1045 and passes the bound of
    // 1000. Had the log counted from zero, it would not have rotated.
    log.Write("one line that no longer fits beside the old text, so the file rotates");
    EXPECT_EQ(ReadText(path + ".1").size(), 951u);
    EXPECT_NE(ReadText(path).find("rotates"), std::string::npos);
}

TEST(TrafficLog, UnopenableLogIsSkipped) {
    TempFolder dir;
    TrafficLog log;
    log.Open(dir.File("no/such/folder/log.txt"));
    EXPECT_FALSE(log.IsOpen());
    log.Write("nothing happens");
    log.Open(dir.Path().string());  // a folder
    EXPECT_FALSE(log.IsOpen());
}

TEST(TrafficLog, LinesFromSeveralThreadsStayWholeAcrossRotations) {
    TempFolder dir;
    const std::string path = dir.File("IIC_Log.txt");
    constexpr size_t bound = 4000;
    TrafficLog log(bound);
    log.Open(path);
    constexpr int Threads = 4, Lines = 300;
    std::vector<std::thread> writers;
    // Each thread marks its lines twice, by the last digit of the handle and by the letter, so
    // that parts of two threads' lines cannot pass for one.
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([&log, t] {
            // Long enough that a line cut short or mixed with another shows.
            for (int i = 0; i < Lines; ++i)
                log.Write("DDCCIRead handle=0x4C54000" + std::to_string(t) + " [" + std::string(60, char('a' + t)) +
                          "] #" + std::to_string(i));
        });
    }
    // All writers must be done before Close, or late lines would be dropped.
    for (std::thread& w : writers) w.join();
    log.Close();

    // The group takes one letter and \2{59} the same one 59 times more, which makes the 60
    // written.
    const std::regex whole(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} DDCCIRead handle=0x4C54000([0-3]) \[([a-d])\2{59}\] #\d+)");
    // Only the last two files are left to check; earlier lines went with the rotations.
    for (const std::string& file : {path + ".1", path}) {
        EXPECT_LE(fs::file_size(file), bound) << file;
        std::istringstream lines(ReadText(file));
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, whole)) << file << ": " << line;
            EXPECT_EQ(m[2].str()[0] - 'a', std::stoi(m[1])) << line;
        }
    }
    // The last line written overall is also the last of its thread, so it carries number 299 and
    // stands in the current file.
    EXPECT_NE(ReadText(path).find(" #" + std::to_string(Lines - 1) + "\n"), std::string::npos);
}

namespace {

// The clock the batches are paced by, set by the tests below.
int64_t gNowMs = 0;
// The value outlasts a test, so each test using this clock sets it before it makes its log.
int64_t FakeNow() { return gNowMs; }

// The lines of a log file without their times.
std::vector<std::string> Texts(const std::string& path) {
    std::vector<std::string> texts;
    std::istringstream lines(ReadText(path));
    const std::regex timed(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*))");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // A line without a proper time fails the test here and still adds an empty text, so the
        // count of lines stays right.
        EXPECT_TRUE(std::regex_match(line, m, timed)) << line;
        texts.push_back(m[1]);
    }
    return texts;
}

using Texts_ = std::vector<std::string>;

}  // namespace

TEST(TrafficLog, ASteadySequenceIsWrittenOnceASecondAndWhollyAtTheEnd) {
    TempFolder dir;
    const std::string path = dir.File("IIC_Log.txt");
    gNowMs = 5000;
    {
        TrafficLog log(TrafficLog::DefaultRotateAt, &FakeNow);
        log.Open(path);
        log.Write("EnableLog");  // the first line goes out at once
        EXPECT_EQ(Texts(path), (Texts_{"EnableLog"}));
        // The first line went out at 5000, so 5999 is still within the second and 6000 is the
        // first time that ends it.
        for (const int64_t at : {5100, 5500, 5999}) {
            gNowMs = at;
            log.Write("line at " + std::to_string(at));
        }
        EXPECT_EQ(Texts(path), (Texts_{"EnableLog"})) << "kept within the second";
        gNowMs = 6000;
        log.Write("line at 6000");
        EXPECT_EQ(Texts(path), (Texts_{"EnableLog", "line at 5100", "line at 5500", "line at 5999", "line at 6000"}));
        gNowMs = 6400;
        log.Write("the last line");
    }  // the end of the log writes what it keeps
    EXPECT_EQ(Texts(path).back(), "the last line");
    EXPECT_EQ(Texts(path).size(), 6u);
}

TEST(TrafficLog, AFailureIsWrittenAtOnceWithTheLinesBeforeIt) {
    TempFolder dir;
    const std::string path = dir.File("IIC_Log.txt");
    gNowMs = 0;
    TrafficLog log(TrafficLog::DefaultRotateAt, &FakeNow);
    log.Open(path);
    log.Write("first");
    gNowMs = 100;
    log.Write("kept");
    gNowMs = 200;
    // Only 200 ms have passed; the second argument marks a failure, which does not wait for the
    // second to end and takes the kept line out before it, in order.
    log.Write("DDCCIRead -> 0x1004 (bus transfer failed)", true);
    EXPECT_EQ(Texts(path), (Texts_{"first", "kept", "DDCCIRead -> 0x1004 (bus transfer failed)"}));
    log.Write("after it");
    log.Flush();
    EXPECT_EQ(Texts(path).back(), "after it");
}

TEST(TrafficLog, ARotationWritesTheOldFileAtOnceAndStartsTheNewWithItsLine) {
    TempFolder dir;
    const std::string path = dir.File("IIC_Log.txt");
    gNowMs = 0;
    // A line is 23 characters of time, a blank, its text and a line end.
    const std::string text(75, 'x');  // 100 bytes a line
    // Three lines of 100 bytes fit into 320; the fourth takes 53 and would make 353. The clock
    // stands still, so only the rotation can bring the kept lines out.
    TrafficLog log(320, &FakeNow);
    log.Open(path);
    for (int i = 0; i < 3; ++i) log.Write(text);
    EXPECT_EQ(Texts(path).size(), 1u) << "the second and third are kept";
    log.Write("the fourth line does not fit");
    EXPECT_EQ(Texts(path + ".1"), (Texts_{text, text, text}));
    EXPECT_EQ(Texts(path), (Texts_{"the fourth line does not fit"}));
}

TEST(TrafficLog, AClosedLogFormatsNothing) {
    TrafficLog log;
    bool formatted = false;
    // The callback is not even called while no file is open, so callers pay nothing for building a
    // line nobody will read.
    log.WriteFormatted([&](TrafficLog::Line&) { formatted = true; });
    EXPECT_FALSE(formatted);
}

TEST(TrafficLog, ABatchNoLaterLineBringsOutIsWrittenByTheLogItself) {
    TempFolder dir;
    const std::string path = dir.File("IIC_Log.txt");
    // This log runs on the real clock, and nothing is called on it after the second line, so only
    // the log itself can write that line.
    TrafficLog log;
    log.Open(path);
    log.Write("first");
    log.Write("the last before a quiet stretch");
    ASSERT_EQ(Texts(path).size(), 1u);
    // Five seconds is only the limit for a failing run; the loop ends as soon as the line appears.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Texts(path).size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Texts(path), (Texts_{"first", "the last before a quiet stretch"}));
}
