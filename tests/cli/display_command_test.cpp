/*
 * Runs the ltkctl commands "edid", "list" and "sensor" as child processes and checks their exact
 * output, errors and exit status. RunLtkctl builds the argument list and environment, starts the
 * binary with both outputs on pipes, reads them to the end and only then collects the status.
 * TempDir holds the input and simulation files of one test, and the tests look into the
 * simulation's .state file to see how often the driver was installed or the sensor queried.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The status stays -1 when the program could not be started or was ended by a signal.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Takes over the descriptor and closes it. It returns once each write end of the pipe is closed,
// or at the first read error.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp writes the final name over the XXXXXX, so it
        // needs the string's own writable buffer; path_ is set only if the folder was made.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ltkctl-display-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        // With an error_code remove_all reports a failure there instead of throwing a filesystem
        // error out of the destructor. Without a folder there is nothing to remove.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // File("") gives the folder itself with a slash at the end; tests use that as HOME and as a
    // path that is not a file.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& contents) const {
        // The unnamed stream is closed at the end of this statement, so the contents are written
        // before the path is returned.
        std::ofstream(File(name), std::ios::binary) << contents;
        return File(name);
    }

private:
    std::string path_;
};

// Runs build/bin/ltkctl with the words given and the simulation file (if
// any); HOME points into the test's folder. The outputs are small, so reading
// stdout to its end before stderr cannot block.
RunResult RunLtkctl(const std::vector<std::string>& words, const std::string& simulation = "",
                    const std::string& home = "/nonexistent") {
    const std::string program = std::string(LTK_BIN_DIR) + "/ltkctl";
    // posix_spawn wants pointers to non-const char but does not change the text. The strings
    // behind them live in `program` and `words` until the function returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Inherited values of these two are dropped, so that the child does not see a second entry
        // or a simulation file the test did not ask for.
        if (entry.rfind("DDCHELPER_SIMULATION=", 0) == 0 || entry.rfind("HOME=", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    if (!simulation.empty()) env.push_back("DDCHELPER_SIMULATION=" + simulation);
    // The pointers are taken only after the last push_back, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write ends become stdout and stderr; the read ends, which only the parent
    // uses, are closed there.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends before reading. While it held them open, ReadAll
    // would never see the end of the pipe. If the start failed, both outputs simply read as empty.
    close(outPipe[1]);
    close(errPipe[1]);

    RunResult result;
    // Reading comes before waitpid: a child that fills a pipe nobody empties would block and never
    // exit.
    result.out = ReadAll(outPipe[0]);
    result.err = ReadAll(errPipe[0]);
    int wstatus = 0;
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first.
    if (spawned == 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    }
    return result;
}

std::string SampleEdid(const std::string& name) {
    return std::string(LTK_SOURCE_DIR) + "/tests/monitorlink/edid/" + name;
}

std::string ReadText(const std::string& path) {
    // A file that cannot be opened reads as "", so the searches in it fail instead of the helper.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct EdidOutput {
    const char* file;
    const char* expected;
};

// GoogleTest finds this by name and shows the file name for a parameter instead of the raw bytes
// of the struct.
void PrintTo(const EdidOutput& c, std::ostream* os) { *os << c.file; }

class LtkctlEdidReport : public ::testing::TestWithParam<EdidOutput> {};

// Bytes outside printable ASCII must come out as text: byte 0xCB in a serial number is printed as
// the four characters \xcb.
TEST_P(LtkctlEdidReport, PrintsTheFourFieldsWithRawBytesEscaped) {
    const RunResult r = RunLtkctl({"edid", SampleEdid(GetParam().file)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().expected);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, LtkctlEdidReport,
    ::testing::Values(
        EdidOutput{"Dell-DELA10F-195910F62C24.txt",
                   "Manufacture: DEL\nProduct Code: A10F\nMonitor Name: Dell U4919DW\n"
                   "Serial Number: 5SPZWP2\n"},
        EdidOutput{"GreenWood-GWD2160-D84C0281773B.txt",
                   "Manufacture: GWD\nProduct Code: 2160\nMonitor Name: ARZOPA\n"
                   "Serial Number: e\\xcbF\\x163*CS\n"},
        EdidOutput{"Xiangye-XYE2700-29A444D9DF9F.txt",
                   "Manufacture: XYE\nProduct Code: 2700\nMonitor Name: XIANGYE\\xcf\\xe8\\xd2\\xb0\n"
                   "Serial Number: 01010101\n"},
        EdidOutput{"Toshiba-TOS2237-CA157EC8724F.txt",
                   "Manufacture: TOS\nProduct Code: 2237\nMonitor Name:  22FPDEU-DA20\n"
                   "Serial Number: 01010101\n"},
        EdidOutput{"Others-SGT1900-52B466FCDEF6.txt",
                   "Manufacture: SGT\nProduct Code: 1900\nMonitor Name: \nSerial Number: 00001A0A\n"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the part before the first
        // hyphen is used: "Dell-DELA10F-195910F62C24.txt" gives "Dell". Two samples with the same
        // first part would clash.
        std::string name = info.param.file;
        name = name.substr(0, name.find('-'));
        return name;
    });

TEST(LtkctlEdid, ReadsRawBinaryAndEscapesBackslashes) {
    TempDir dir;
    // 128 bytes is one EDID block. Whatever is left at zero shows up as product code 0000 and
    // serial number 00000000.
    std::string edid(128, '\0');
    edid[1] = '\xFF';
    // The maker is three 5-bit letters with 1 for A: 0x0443 is 0 00001 00010 00011, which reads
    // ABC.
    edid[8] = '\x04';
    edid[9] = '\x43';
    // The length is given because the text starts with a zero byte. 0xFC marks a descriptor that
    // holds the monitor name, and the newline ends the name. Offset 54 is where the first
    // descriptor begins.
    const std::string descriptor("\0\0\0\xFC\0A\\B\x01\x7F\n", 11);
    edid.replace(54, descriptor.size(), descriptor);
    const RunResult r = RunLtkctl({"edid", dir.Write("raw.bin", edid)});
    EXPECT_EQ(r.status, 0) << r.err;
    // A backslash in the name is doubled, so it cannot be mistaken for the start of an escape such
    // as \x01.
    EXPECT_EQ(r.out, "Manufacture: ABC\nProduct Code: 0000\nMonitor Name: A\\\\B\\x01\\x7f\n"
                     "Serial Number: 00000000\n");
}

TEST(LtkctlEdid, RefusesBadArgumentsAndUnreadableFiles) {
    TempDir dir;
    struct Case {
        std::vector<std::string> words;
        const char* errorPart;
    };
    const std::string prose = dir.Write("prose.txt", "not an EDID at all\n");
    // The length 4 keeps the leading zero byte from ending the string at once; the file is binary
    // but far too short.
    const std::string shortFile = dir.Write("short.bin", std::string("\x00\xFF\xFF\xFF", 4));
    const std::string missing = dir.File("missing.bin");
    // Wrong usage and unusable files share status 2; only the message tells them apart.
    for (const Case& c : {Case{{"edid"}, "usage: ltkctl edid FILE"},
                          Case{{"edid", prose, prose}, "usage: ltkctl edid FILE"},
                          Case{{"edid", missing}, "cannot open"},
                          Case{{"edid", dir.File("")}, "folder"},
                          Case{{"edid", prose}, "line 1 is not hex"},
                          Case{{"edid", shortFile}, "at least 128 bytes"}}) {
        const RunResult r = RunLtkctl(c.words);
        EXPECT_EQ(r.status, 2) << c.words.back();
        EXPECT_EQ(r.out, "") << c.words.back();
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.words.back() << ": " << r.err;
    }
}

// Three displays, two of which qualify. The first has "Velk" in its name, but not at the start,
// and must be passed over. The count 0 in [Display1] is there for the sensor test.
constexpr char kTwoDisplays[] =
    "[Display0]\n"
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

TEST(LtkctlList, ListsEveryDisplayAndTheOneThatWouldBeDriven) {
    TempDir dir;
    const RunResult r = RunLtkctl({"list"}, dir.Write("sim.ini", kTwoDisplays), dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    // The program prints the name's backslash doubled; the pattern needs two for each of those and
    // the C++ literal doubles them again, which makes eight. Handles are checked for their form
    // only.
    const std::regex expected(
        "displays found: 3\n"
        "0: handle 0x[0-9A-F]{8}, manufacturer \"DEL\", product code A10F, name \"Other\\\\\\\\Velk\", serial \"D0\"\n"
        "1: handle 0x[0-9A-F]{8}, manufacturer \"VLK\", product code 1234, name \"Velk VX27\", serial \"SN0001\"\n"
        "2: handle 0x[0-9A-F]{8}, manufacturer \"VLK\", product code 1235, name \"Velk VX32\", serial \"SN0002\"\n"
        "selected: 1\n");
    // regex_match covers the whole output, so an extra line fails too.
    EXPECT_TRUE(std::regex_match(r.out, expected)) << r.out;
    // The driver is installed once through the library loaded by name from
    // the program's folder; the displays were there at the first try.
    EXPECT_NE(ReadText(dir.File("sim.ini.state")).find("InstallDriverCalls=1\n"), std::string::npos);
}

TEST(LtkctlList, SaysWhenNoDisplayQualifies) {
    TempDir dir;
    // The lower-case name shows that the comparison heeds case: the display is found but not
    // selected, and the status is still 0.
    const std::string sim = dir.Write("sim.ini", "[Display0]\nMonitorName=velk lower\n");
    RunResult r = RunLtkctl({"list"}, sim, dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("displays found: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("selected: none"), std::string::npos) << r.out;

    r = RunLtkctl({"list"}, dir.Write("empty.ini", ""), dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("displays found: 0\nselected: none", 0), 0u) << r.out;
    // No display at the first try: the driver is installed a second time.
    EXPECT_NE(ReadText(dir.File("empty.ini.state")).find("InstallDriverCalls=2\n"), std::string::npos)
        << ReadText(dir.File("empty.ini.state"));

    r = RunLtkctl({"list", "extra"}, sim, dir.File(""));
    EXPECT_EQ(r.status, 2);
}

TEST(LtkctlSensor, ReadsTheSelectedDisplaysFourChannels) {
    TempDir dir;
    const std::string sim = dir.Write("sim.ini", kTwoDisplays);
    const RunResult r = RunLtkctl({"sensor"}, sim, dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1436 1 677 254\n");  // a count of 0 reads as 1
    // Four queries to the selected display, none to the others.
    const std::string state = ReadText(sim + ".state");
    // The state file has one section per display, so the count is looked up from the header of the
    // selected one on.
    const size_t display1 = state.find("[Display1]");
    ASSERT_NE(display1, std::string::npos) << state;
    EXPECT_NE(state.find("SensorQueries=4", display1), std::string::npos) << state;
    // The first match in the whole file must be the one found from [Display1] on, which rules out
    // four queries to [Display0].
    EXPECT_EQ(state.find("SensorQueries=4"), state.find("SensorQueries=4", display1)) << state;
}

// Status 2 means there was no fitting display or the words were wrong; 1 means a display was
// chosen but gave no full reading.
TEST(LtkctlSensor, ExitStatusTellsWhatWasMissing) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string simulation;
        std::vector<std::string> words;
        int status;
        const char* errorPart;
    };
    // Ends with a newline, so the fault lines appended below fall into the same section.
    const std::string velk = "[Display0]\nMonitorName=Velk VX27\nSensor=1 2 3 4\n";
    // StopAnsweringAfter=2 breaks off in the middle of the four channels; nothing may be printed
    // then, not even the part already read.
    for (const Case& c : {Case{"noVelkDisplay", "[Display0]\nMonitorName=Other\n", {"sensor"}, 2,
                               "Failed to find any of the supported Velk displays."},
                          Case{"readsFail", velk + "FailReads=1\n", {"sensor"}, 1, "no complete reading"},
                          Case{"displayStopsAnswering", velk + "StopAnsweringAfter=2\n", {"sensor"}, 1,
                               "no complete reading"},
                          Case{"extraArgument", velk, {"sensor", "now"}, 2, "takes no arguments"}}) {
        const RunResult r = RunLtkctl(c.words, dir.Write(std::string(c.what) + ".ini", c.simulation), dir.File(""));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST(LtkctlSensor, EveryOtherReadFailingStillGivesAReading) {
    TempDir dir;
    const std::string sim = dir.Write(
        "sim.ini", "[Display0]\nMonitorName=Velk VX27\nSensor=100 200 300 400\nFailEveryOtherRead=1\n");
    const RunResult r = RunLtkctl({"sensor"}, sim, dir.File(""));
    EXPECT_EQ(r.status, 0) << r.err;
    // All four counts arrive in their own places, so a failed read neither ends the reading nor
    // shifts a value to the next channel.
    EXPECT_EQ(r.out, "100 200 300 400\n");
}

}  // namespace
