// From the command line to the steps of a run: options -> flags -> steps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "SetupPaths.h"
#include "SetupPlan.h"

namespace driversetup {

// GoogleTest uses this overload to show the flags by name when a comparison fails.
void PrintTo(const SetupFlags& f, std::ostream* out) {
    *out << "{install=" << f.install << " files=" << f.files << " register=" << f.registerLibrary << "}";
}

namespace {

// A program folder and a staging root, as a test or a package build uses.
const SetupPaths kStaged = MakeSetupPaths("/opt/ltk/", "/stage", "/sbin/ldconfig");

const SetupStep kCopyRule =
    CopyFileStep{"/opt/ltk/70-lumen-tone-keeper-i2c.rules", "/stage/etc/udev/rules.d/70-lumen-tone-keeper-i2c.rules"};
const SetupStep kCopyModules =
    CopyFileStep{"/opt/ltk/lumen-tone-keeper-i2c.conf", "/stage/etc/modules-load.d/lumen-tone-keeper-i2c.conf"};
const SetupStep kCopyLibrary = CopyFileStep{"/opt/ltk/libDDCHelper.so", "/stage/usr/local/lib/libDDCHelper.so"};
// The order of the names matters: the copy beside the program is tried first, and the bare name,
// which leaves the search to the loader, comes second.
const SetupStep kInstallDriver = DriverEntryStep{DriverEntry::Install, {"/opt/ltk/libDDCHelper.so", "libDDCHelper.so"}};
const SetupStep kUninstallDriver =
    DriverEntryStep{DriverEntry::Uninstall, {"/opt/ltk/libDDCHelper.so", "libDDCHelper.so"}};
// With -n, ldconfig handles only the folder named and leaves the loader cache alone, so a staged
// run does not touch the machine's own cache.
const SetupStep kRegister = StartRegistrationStep{{"/sbin/ldconfig", "-n", "/stage/usr/local/lib"}};
const SetupStep kAwait = AwaitRegistrationStep{};
const SetupStep kDeleteRule = DeleteFileStep{"/stage/etc/udev/rules.d/70-lumen-tone-keeper-i2c.rules"};
const SetupStep kDeleteModules = DeleteFileStep{"/stage/etc/modules-load.d/lumen-tone-keeper-i2c.conf"};
const SetupStep kDeleteLibrary = DeleteFileStep{"/stage/usr/local/lib/libDDCHelper.so"};

// Installing places the files before the driver is called and ends by starting the registration,
// with no await step.
const std::vector<SetupStep> kFullInstall = {kCopyRule, kCopyModules, kCopyLibrary, kInstallDriver, kRegister};
// Uninstalling starts the registration first and waits for it before the deletions, so the library
// is still there while ldconfig runs. The driver call also precedes the deletions, since it may
// need that library.
const std::vector<SetupStep> kFullUninstall = {kRegister,   kUninstallDriver, kAwait,
                                               kDeleteRule, kDeleteModules,   kDeleteLibrary};

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name, as argv
    SetupFlags flags;
    std::vector<SetupStep> steps;
};

// Builds the cases around the word limit: Repeated("x", 9, {"-u"}) gives ten words with the option
// as the tenth.
std::vector<std::string> Repeated(const std::string& word, int count, std::vector<std::string> tail) {
    std::vector<std::string> words(static_cast<std::size_t>(count), word);
    words.insert(words.end(), tail.begin(), tail.end());
    return words;
}

// Flags are listed as install, files, register. Ten words after the program's name are examined:
// behind nine fillers "-u" is the tenth and acts, behind ten it is ignored. An empty argument
// takes up no place, so "-u" after nine fillers and "" is still the tenth. The constants used here
// are initialised from top to bottom, so they must stay above this table.
const CommandLineCase kCases[] = {
    {"NoOptionsInstallsWithCopiesAndRegistration", {}, {true, true, true}, kFullInstall},
    {"UninstallAloneUnregistersUninstallsWaitsAndDeletes", {"-u"}, {false, true, true}, kFullUninstall},
    {"OptionsIgnoreCaseUninstallKeepingFiles",
     {"-U", "-FNO"},
     {false, false, true},
     {kRegister, kUninstallDriver, kAwait}},
    {"LaterInstallOverridesUninstall", {"-u", "-i"}, {true, true, true}, kFullInstall},
    {"LaterRegisterOverridesNoRegister", {"-rno", "-ryes"}, {true, true, true}, kFullInstall},
    {"InstallWithoutFilesOrRegistrationOnlyCallsTheDriver",
     {"-i", "-fno", "-rNo"},
     {true, false, false},
     {kInstallDriver}},
    {"UninstallWithoutRegistrationNeitherStartsNorWaits",
     {"-u", "-rno"},
     {false, true, false},
     {kUninstallDriver, kDeleteRule, kDeleteModules, kDeleteLibrary}},
    {"EleventhWordIsNeverExamined", Repeated("x", 10, {"-u"}), {true, true, true}, kFullInstall},
    {"TenthWordIsStillExamined", Repeated("x", 9, {"-u"}), {false, true, true}, kFullUninstall},
    {"EmptyArgumentsAreNoWords", Repeated("x", 9, {"", "-u"}), {false, true, true}, kFullUninstall},
    {"OtherPrefixesAreNoOptions", {"/u", "--u", "-fno-"}, {true, true, true}, kFullInstall},
    {"OptionMustBeAWordOfItsOwn", {"-u,", "x-u", "-ryes-rno"}, {true, true, true}, kFullInstall},
    {"ArgumentHoldingASpaceSplits", {"setup -u"}, {false, true, true}, kFullUninstall},
    {"RunsOfSpacesCountAsOne", {"  -u  ", "", "-fno "}, {false, false, true}, {kRegister, kUninstallDriver, kAwait}},
    {"TabIsNoSeparator", {"-u\t-fno"}, {true, true, true}, kFullInstall},
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineToSteps : public ::testing::TestWithParam<CommandLineCase> {};

// Runs each case through the whole chain: the arguments are joined into one line, split into words
// again, parsed to flags and planned. Joining first is why "setup -u" in a single argument still
// yields the option.
TEST_P(CommandLineToSteps, GivesTheseFlagsAndSteps) {
    const CommandLineCase& c = GetParam();
    // Holds pointers into the case's own strings, which outlive the call. The program's name takes
    // the first place, as in a real argv.
    std::vector<const char*> argv = {"DriverSetup"};
    for (const std::string& a : c.arguments) argv.push_back(a.c_str());

    const SetupFlags flags =
        ParseSetupFlags(SplitCommandLine(JoinArguments(static_cast<int>(argv.size()), argv.data())));
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(PlanSetup(flags, kStaged), c.steps);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(DriverSetup, CommandLineToSteps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(SetupPaths, WholeSystemUsesTheSystemFoldersAndRebuildsTheLoaderCache) {
    const SetupPaths paths = MakeSetupPaths("/usr/lib/lumen-tone-keeper/", "/", "/usr/sbin/ldconfig");
    EXPECT_EQ(paths.udevRulesFolder, "/etc/udev/rules.d/");
    EXPECT_EQ(paths.modulesLoadFolder, "/etc/modules-load.d/");
    EXPECT_EQ(paths.libraryFolder, "/usr/local/lib/");

    // Under the root "/" ldconfig gets no arguments and so rebuilds the system's cache, where a
    // staged root gives "-n" and a folder.
    const std::vector<SetupStep> steps = PlanSetup(SetupFlags{}, paths);
    EXPECT_EQ(steps.back(), SetupStep(StartRegistrationStep{{"/usr/sbin/ldconfig"}}));
}

// Comparing whole plans covers the destination paths and the ldconfig arguments together.
// "/stage//" must also not be mistaken for the whole system.
TEST(SetupPaths, TrailingSlashesOfTheRootChangeNothing) {
    const SetupPaths plain = MakeSetupPaths("/opt/ltk/", "/stage", "/sbin/ldconfig");
    const SetupPaths slashed = MakeSetupPaths("/opt/ltk/", "/stage//", "/sbin/ldconfig");
    EXPECT_EQ(PlanSetup(SetupFlags{}, plain), PlanSetup(SetupFlags{}, slashed));
    EXPECT_FALSE(slashed.wholeSystem);
}

// Unset and empty both mean the real root. A relative path gives no root at all instead of falling
// back to "/", so a mistyped staging folder cannot turn into a run on the live system.
TEST(SetupPaths, RootComesFromAnAbsolutePathOnly) {
    struct Case {
        const char* value;
        std::optional<std::string> root;
    };
    const Case cases[] = {
        {nullptr, "/"}, {"", "/"}, {"/tmp/stage", "/tmp/stage"}, {"tmp/stage", std::nullopt}, {"./stage", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
        EXPECT_EQ(SystemRootFrom(c.value), c.root);
    }
}

// The slash is kept so that a file name can be appended directly, as "/opt/ltk/" does in the plans
// above. A path without a slash names no folder and gives nullopt, not an empty string.
TEST(SetupPaths, ToolFolderKeepsItsLastSlash) {
    EXPECT_EQ(ToolFolderOf("/usr/lib/lumen-tone-keeper/DriverSetup"), "/usr/lib/lumen-tone-keeper/");
    EXPECT_EQ(ToolFolderOf("/DriverSetup"), "/");
    EXPECT_EQ(ToolFolderOf("DriverSetup"), std::nullopt);
}

}  // namespace
}  // namespace driversetup
