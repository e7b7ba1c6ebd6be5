// DriverSetup: puts the display link in place (default) or removes it (-u).
// Shows nothing and ends with status 0 whatever happened, as its callers
// (the package scripts among them) expect; failed steps are named on stderr.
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

int main(int argc, char** argv) {
    const std::vector<std::string> words = SplitCommandLine(JoinArguments(argc, argv));
    if (AsksForVersion(words)) {
        std::cout << "DriverSetup " << LTK_VERSION << '\n';
        return 0;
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
