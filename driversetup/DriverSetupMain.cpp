// DriverSetup: puts the display link in place (default) or removes it (-u).
// Shows nothing (but the usage or the version when asked for them) and ends
// with status 0 whatever happened, as its callers (the package scripts among
// them) expect; failed steps are named on stderr.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ProjectVersion.h"
#include "SetupExecutor.h"
#include "SetupPaths.h"
#include "SetupPlan.h"

using namespace driversetup;

namespace {

// Kept within 80 columns, for the terminal it is asked for in.
const char* const kUsage = "usage: DriverSetup [-i|-u] [-fyes|-fno] [-ryes|-rno]\n"
                           "       DriverSetup --help | -h | --version\n"
                           "\n"
                           "Puts display access for Lumen Tone Keeper in place, or removes it: the udev\n"
                           "rule, the i2c-dev entry and libDDCHelper.so from this program's folder, and\n"
                           "the loader cache. Run it as root.\n"
                           "\n"
                           "  -i            install (the default)\n"
                           "  -u            uninstall\n"
                           "  -fyes, -fno   copy the files on install and delete them on uninstall\n"
                           "                (the default), or leave them alone\n"
                           "  -ryes, -rno   update the loader cache (the default), or not\n"
                           "  --help, -h    this text; nothing is changed\n"
                           "  --version     the version; nothing is changed\n"
                           "\n"
                           "Options in any case; the first ten words are looked at, a later option wins.\n"
                           "LTK_SYSTEM_ROOT=DIR takes the system folders under DIR instead of /.\n"
                           "Always ends with status 0; each step that failed is named on standard error.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words = SplitCommandLine(JoinArguments(argc, argv));
    switch (AskedForInformation(words)) {
    case InformationAsked::Usage:
        std::cout << kUsage;
        return 0;
    case InformationAsked::Version:
        std::cout << "DriverSetup " << LTK_VERSION << '\n';
        return 0;
    case InformationAsked::None:
        break;
    }
    const SetupFlags flags = ParseSetupFlags(words);

    const std::optional<std::string> toolFolder = RunningToolFolder();
    if (!toolFolder) {
        std::cerr << "DriverSetup: cannot tell the folder of the running program\n";
        return 0;
    }
    const char* rootValue = std::getenv(kSystemRootVariable);
    const std::optional<std::string> root = SystemRootFrom(rootValue);
    if (!root) {
        std::cerr << "DriverSetup: " << kSystemRootVariable << " must be an absolute path, not '" << rootValue << "'\n";
        return 0;
    }

    const SetupPaths paths = MakeSetupPaths(*toolFolder, *root, FindLoaderCacheTool());
    SetupExecutor(std::cerr).Run(PlanSetup(flags, paths));
    return 0;
}
