// Carrying out steps against real files, a stand-in helper library and
// stand-in loader-cache programs, all inside temporary folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SetupExecutor.h"
#include "TempFolder.h"

namespace driversetup {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A closing newline adds no empty line: "a\nb\n" gives two entries, so the size is the number of
// messages written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// lstat does not follow links, so a symbolic link is reported as a link. The check that a link was
// replaced by a regular file rests on this.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// The first line and the execute bits let the file be started directly by its path, as a real
// program would be.
void WriteScript(const std::string& path, const std::string& body) {
    WriteText(path, "#!/bin/sh\n" + body);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

TEST(SetupExecutor, CopyReplacesFileOrLinkInPlaceAndMakesMissingFolders) {
    TempFolder t;
    WriteText(t / "rule", "new rule\n");
    // Writable by everyone on purpose: the copy is expected to lose the write bits for group and
    // others, 0666 becoming 0644.
    ASSERT_EQ(chmod((t / "rule").c_str(), 0666), 0);
    WriteText(t / "lib", "new library\n");
    ASSERT_EQ(chmod((t / "lib").c_str(), 0755), 0);
    std::filesystem::create_directories(t / "root/lib");
    WriteText(t / "root/lib/libDDCHelper.so", "old library\n");
    // A link planted at the destination must be replaced, not written through.
    WriteText(t / "victim", "untouched\n");
    std::filesystem::create_directories(t / "root/etc");
    std::filesystem::create_symlink(t / "victim", t / "root/etc/rule");

    std::ostringstream errors;
    SetupExecutor executor(errors);
    // Run returns the number of steps that failed, so 0 means all three copies worked. They cover
    // a link at the destination, an existing file, and a folder that does not exist yet.
    EXPECT_EQ(executor.Run({CopyFileStep{t / "rule", t / "root/etc/rule"},
                            CopyFileStep{t / "lib", t / "root/lib/libDDCHelper.so"},
                            CopyFileStep{t / "rule", t / "root/new/folder/rule"}}),
              0);
    EXPECT_EQ(errors.str(), "");

    EXPECT_EQ(ReadText(t / "root/etc/rule"), "new rule\n");
    EXPECT_TRUE(S_ISREG(ModeOf(t / "root/etc/rule")));
    EXPECT_EQ(ReadText(t / "victim"), "untouched\n");
    // The mask drops the file type bits and keeps the permissions along with the setuid, setgid
    // and sticky bits, so an extra one of those would fail the comparison too.
    EXPECT_EQ(ModeOf(t / "root/etc/rule") & 07777, 0644u) << "never group- or world-writable";
    EXPECT_EQ(ReadText(t / "root/lib/libDDCHelper.so"), "new library\n");
    EXPECT_EQ(ModeOf(t / "root/lib/libDDCHelper.so") & 07777, 0755u);
    EXPECT_EQ(ReadText(t / "root/new/folder/rule"), "new rule\n");
    // Nothing of the write-then-rename is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t / "root/etc"), {}), 1);
}

// Five of the seven steps fail, each for a different reason, and the two that succeed come last.
// This shows that a failure neither ends the run nor is counted twice.
TEST(SetupExecutor, EachFailedStepWritesOneLineAndTheRunGoesOn) {
    TempFolder t;
    WriteText(t / "file", "x");
    WriteText(t / "source", "copied\n");

    std::ostringstream errors;
    SetupExecutor executor(errors);
    // "file" is a regular file, so a path below it gives an error other than "no such file" and
    // counts as a failure, unlike the absent "never-placed". The maths library does load but has
    // no driver entry, which separates a missing function from a library that cannot be loaded.
    const int failed = executor.Run({
        CopyFileStep{t / "missing", t / "dest"},
        DeleteFileStep{t / "file/below-a-file"},
        DriverEntryStep{DriverEntry::Install, {t / "no/libDDCHelper.so"}},
        DriverEntryStep{DriverEntry::Uninstall, {"libm.so.6"}},
        StartRegistrationStep{{t / "no-ldconfig"}},
        DeleteFileStep{t / "never-placed"},
        CopyFileStep{t / "source", t / "copied"},
    });

    const std::vector<std::string> lines = Lines(errors.str());
    // These must be assertions that stop the test, since the checks below index the lines up to 4.
    ASSERT_EQ(failed, 5);
    ASSERT_EQ(lines.size(), 5u) << errors.str();
    for (const std::string& line : lines) EXPECT_THAT(line, StartsWith("DriverSetup: "));
    EXPECT_THAT(lines[0], HasSubstr(t / "missing"));
    EXPECT_THAT(lines[1], HasSubstr(t / "file/below-a-file"));
    EXPECT_THAT(lines[2], HasSubstr("cannot load the helper library"));
    EXPECT_THAT(lines[3], HasSubstr("no UninstallDriver"));
    EXPECT_THAT(lines[4], HasSubstr("cannot start " + (t / "no-ldconfig")));
    // A file already gone counts as removed; the last step still ran.
    EXPECT_EQ(ReadText(t / "copied"), "copied\n");
}

TEST(SetupExecutor, DriverIsCalledInTheFirstLibraryThatLoads) {
    TempFolder t;
    // The recording helper is loaded into this process and reads the variable at each call, so
    // setting it here is enough to direct its log.
    ASSERT_EQ(setenv("LTK_RECORDING_LOG", (t / "calls").c_str(), 1), 0);

    std::ostringstream errors;
    SetupExecutor executor(errors);
    EXPECT_EQ(executor.Run({
                  DriverEntryStep{DriverEntry::Install, {t / "absent.so", LTK_RECORDING_DDCHELPER, "libm.so.6"}},
                  DriverEntryStep{DriverEntry::Uninstall, {LTK_RECORDING_DDCHELPER}},
              }),
              0)
        << errors.str();
    // The absent library is passed over and the recording one is used. Had the search gone on to
    // the maths library, the step would have failed for want of the entry. The log is appended to,
    // so it also proves the order of the calls and the arguments 0 and 1.
    EXPECT_EQ(ReadText(t / "calls"), "InstallDriver 0 1\nUninstallDriver\n");

    // A nonzero status from the driver makes the step fail. The message gives it in decimal and
    // hexadecimal: 4106 = 0x1000 + 0xA = 0x100A.
    ASSERT_EQ(setenv("LTK_RECORDING_STATUS", "4106", 1), 0);
    EXPECT_EQ(executor.Run({DriverEntryStep{DriverEntry::Install, {LTK_RECORDING_DDCHELPER}}}), 1);
    EXPECT_THAT(errors.str(), HasSubstr("InstallDriver failed with status 4106 (0x100A)"));
    // The environment belongs to the whole process; left set, these would reach later tests.
    unsetenv("LTK_RECORDING_STATUS");
    unsetenv("LTK_RECORDING_LOG");
}

TEST(SetupExecutor, FilesAreDeletedOnlyAfterTheRegistrationHasEnded) {
    TempFolder t;
    WriteText(t / "libDDCHelper.so", "library\n");
    // Slow on purpose: without the wait the file is gone before it looks.
    WriteScript(t / "ldconfig", "sleep 0.3\n"
                                "if [ -e \"$1\" ]; then echo present; else echo gone; fi > \"$2\"\n"
                                "printf '%s\\n' \"$@\" > \"$2.args\"\n");
    // If a shell expanded this word, touch would create the "injected" file. Passed as a plain
    // argument, it arrives letter for letter.
    const std::string literal = "$(touch " + (t / "injected") + ")";

    std::ostringstream errors;
    SetupExecutor executor(errors);
    // The script takes the library as $1 and its report file as $2. The await step between start
    // and delete is what makes it find the library present.
    EXPECT_EQ(executor.Run({StartRegistrationStep{{t / "ldconfig", t / "libDDCHelper.so", t / "seen", literal}},
                            AwaitRegistrationStep{}, DeleteFileStep{t / "libDDCHelper.so"}}),
              0)
        << errors.str();

    EXPECT_EQ(ReadText(t / "seen"), "present\n");
    EXPECT_FALSE(std::filesystem::exists(t / "libDDCHelper.so"));
    // Started from an argv: no shell ever sees the words.
    EXPECT_EQ(ReadText(t / "seen.args"), (t / "libDDCHelper.so") + "\n" + (t / "seen") + "\n" + literal + "\n");
    EXPECT_FALSE(std::filesystem::exists(t / "injected"));
}

// Starting succeeds in both cases, so the single failure counted comes from the await step, where
// the way the program ended becomes known.
TEST(SetupExecutor, RegistrationThatFailsIsNamedWhenAwaited) {
    struct Case {
        const char* body;
        const char* reported;
    };
    // In the second script $$ is the shell's own process id, so it kills itself and ends by a
    // signal, without an exit status.
    const Case cases[] = {
        {"exit 3\n", "ended with status 3"},
        {"kill -9 $$\n", "ended by signal 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TempFolder t;
        WriteScript(t / "ldconfig", c.body);
        std::ostringstream errors;
        SetupExecutor executor(errors);
        EXPECT_EQ(executor.Run({StartRegistrationStep{{t / "ldconfig"}}, AwaitRegistrationStep{}}), 1);
        EXPECT_THAT(errors.str(), HasSubstr(c.reported));
    }
}

}  // namespace
}  // namespace driversetup
