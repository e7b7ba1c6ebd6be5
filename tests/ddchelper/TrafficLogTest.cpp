#include "TrafficLog.h"

#include <gtest/gtest.h>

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
    for (int i = 0; i < 500; ++i)
        log.Write("DDCCIWrite handle=0x4C540001 [01 FE 0C 00 02 00] -> 0 #" + std::to_string(i));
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
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([&log, t] {
            // Long enough that a line cut short or mixed with another shows.
            for (int i = 0; i < Lines; ++i)
                log.Write("DDCCIRead handle=0x4C54000" + std::to_string(t) + " [" + std::string(60, char('a' + t)) +
                          "] #" + std::to_string(i));
        });
    }
    for (std::thread& w : writers) w.join();

    const std::regex whole(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} DDCCIRead handle=0x4C54000([0-3]) \[([a-d])\2{59}\] #\d+)");
    for (const std::string& file : {path + ".1", path}) {
        EXPECT_LE(fs::file_size(file), bound) << file;
        std::istringstream lines(ReadText(file));
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, whole)) << file << ": " << line;
            EXPECT_EQ(m[2].str()[0] - 'a', std::stoi(m[1])) << line;
        }
    }
    EXPECT_NE(ReadText(path).find(" #" + std::to_string(Lines - 1) + "\n"), std::string::npos);
}
