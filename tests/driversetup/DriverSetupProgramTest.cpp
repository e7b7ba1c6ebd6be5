// The DriverSetup program itself, run from a program folder of its own into a
// temporary root, with a stand-in helper library beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProjectVersion.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const char* const kRuleFile = "70-lumen-tone-keeper-i2c.rules";
const char* const kModulesFile = "lumen-tone-keeper-i2c.conf";

// Keeps three folders apart: the one the program starts from, the root it installs into, and a
// scratch folder for the record of library calls. The record is outside the root, so a test can
// demand that the root is empty.
class DriverSetupProgram : public ::testing::Test {
protected:
    // The tool is copied together with the files it installs, so that a test can take one away
    // without touching the build. The recording library gets the real one's name, because that is
    // the name the tool looks for beside itself.
    void SetUp() override {
        const fs::path built = fs::path(LTK_DRIVERSETUP).parent_path();
        fs::copy_file(LTK_DRIVERSETUP, program_ / "DriverSetup");
        fs::copy_file(built / kRuleFile, program_ / kRuleFile);
        fs::copy_file(built / kModulesFile, program_ / kModulesFile);
        fs::copy_file(LTK_RECORDING_DDCHELPER, program_ / "libDDCHelper.so");
    }

    // Without a root the fixture's own is used, so no test can reach the running system by leaving
    // it out. The program's path goes in front of the options as the first word of the command.
    ProgramResult Run(std::vector<std::string> options, std::string root = "") {
        if (root.empty()) root = root_.path();
        options.insert(options.begin(), program_ / "DriverSetup");
        return RunProgram(options, {"LTK_SYSTEM_ROOT=" + root, "LTK_RECORDING_LOG=" + (scratch_ / "calls")},
                          scratch_.path());
    }

    // Where each file of the program folder is placed under the root.
    std::vector<std::pair<std::string, std::string>> Placed() const {
        // Pairs of source and destination; the install test compares their contents and, after the
        // uninstall, expects every destination to be gone.
        return {{program_ / kRuleFile, root_ / ("etc/udev/rules.d/" + std::string(kRuleFile))},
                {program_ / kModulesFile, root_ / ("etc/modules-load.d/" + std::string(kModulesFile))},
                {program_ / "libDDCHelper.so", root_ / "usr/local/lib/libDDCHelper.so"}};
    }

    TempFolder program_;
    TempFolder root_;
    TempFolder scratch_;
};

TEST_F(DriverSetupProgram, InstallsIntoTheRootAndUninstallsAgainSilently) {
    const ProgramResult install = Run({});
    EXPECT_EQ(install.exitStatus, 0);
    EXPECT_EQ(install.out, "");
    EXPECT_EQ(install.err, "");
    for (const auto& [source, destination] : Placed()) {
        ASSERT_TRUE(fs::is_regular_file(destination)) << destination;
        // The contents are compared, not just the presence, as an empty or cut file would also
        // exist.
        EXPECT_EQ(ReadText(destination), ReadText(source)) << destination;
    }
    // Two identical but useless files would pass the comparison above, so the lines that matter
    // are looked for as well.
    EXPECT_THAT(ReadText(root_ / ("etc/udev/rules.d/" + std::string(kRuleFile))), HasSubstr("TAG+=\"uaccess\""));
    EXPECT_THAT(ReadText(root_ / ("etc/modules-load.d/" + std::string(kModulesFile))), HasSubstr("\ni2c-dev\n"));

    const ProgramResult uninstall = Run({"-U"});
    EXPECT_EQ(uninstall.exitStatus, 0);
    EXPECT_EQ(uninstall.out, "");
    EXPECT_EQ(uninstall.err, "");
    for (const auto& [source, destination] : Placed()) EXPECT_FALSE(fs::exists(destination)) << destination;
    // The library beside the tool was the one called, once per run.
    EXPECT_EQ(ReadText(scratch_ / "calls"), "InstallDriver 0 1\nUninstallDriver\n");
}

TEST_F(DriverSetupProgram, FailedStepIsNamedOnStandardErrorAndTheStatusStaysZero) {
    fs::remove(program_ / kRuleFile);
    const ProgramResult install = Run({"-i"});
    EXPECT_EQ(install.exitStatus, 0);
    // The whole of standard error is compared, so one missing file gives exactly one line and no
    // follow-up messages. With the status at zero, this line is the only sign of the failure.
    EXPECT_EQ(install.err, "DriverSetup: cannot read " + (program_ / kRuleFile) + ": No such file or directory\n");
    EXPECT_TRUE(fs::exists(root_ / "usr/local/lib/libDDCHelper.so")) << "the other steps still ran";
    // The library is called even though an earlier file could not be copied.
    EXPECT_EQ(ReadText(scratch_ / "calls"), "InstallDriver 0 1\n");
}

// --help, -h and --version answer wherever they stand among the examined
// words (the later one wins) and do nothing else, not even the default
// install: --help is what a newcomer types first, as root.
TEST_F(DriverSetupProgram, UsageOrVersionIsPrintedAndNothingIsDone) {
    const std::string version = "DriverSetup " LTK_VERSION "\n";
    struct Case {
        std::vector<std::string> options;
        bool usage;  // else the version
    };
    // The words count in any case, as --HELP, -H and --Version show. The last two cases hold both
    // requests in either order: --help before --version prints the version, --version before -h
    // the usage.
    const Case cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"-u", "-fno", "--HELP"}, true},
        {{"-H", "-u"}, true},
        {{"--version"}, false},
        {{"-u", "-fno", "--Version"}, false},
        {{"--help", "--version"}, false},
        {{"--version", "-h"}, true},
    };
    for (const Case& c : cases) {
        // Names the options in each failure message, since all cases share the checks below.
        SCOPED_TRACE(::testing::PrintToString(c.options));
        const ProgramResult run = Run(c.options);
        EXPECT_EQ(run.exitStatus, 0);
        if (c.usage) {
            EXPECT_THAT(run.out, StartsWith("usage: DriverSetup [-i|-u] [-fyes|-fno] [-ryes|-rno]\n"));
            EXPECT_THAT(run.out, HasSubstr("  -u            uninstall\n"));
        } else {
            EXPECT_EQ(run.out, version);
        }
        EXPECT_EQ(run.err, "");
    }
    // The record is made by the first call into the library, so a missing file proves that there
    // was none.
    EXPECT_FALSE(fs::exists(scratch_ / "calls")) << "the helper library was called";
    EXPECT_TRUE(fs::is_empty(root_.path())) << "something was placed under the root";
}

TEST_F(DriverSetupProgram, RelativeRootIsRefusedAndNothingIsDone) {
    // A relative root would depend on the folder the program is started in, so it is refused
    // before any step; the message on standard error is the only sign, as the status stays zero.
    const ProgramResult install = Run({}, "relative/root");
    EXPECT_EQ(install.exitStatus, 0);
    EXPECT_THAT(install.err, HasSubstr("LTK_SYSTEM_ROOT must be an absolute path"));
    EXPECT_FALSE(fs::exists(scratch_ / "calls"));
    EXPECT_TRUE(fs::is_empty(root_.path()));
    EXPECT_FALSE(fs::exists("relative"));
}

}  // namespace
