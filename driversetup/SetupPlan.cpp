#include "SetupPlan.h"

#include <string>

namespace driversetup {

namespace {

struct PlacedFile {
    std::string source;
    std::string destination;
};

// The "driver" (udev rule and i2c-dev entry) first, then the library.
std::vector<PlacedFile> PlacedFiles(const SetupPaths& paths) {
    return {
        {paths.toolFolder + kDriverRuleFile, paths.udevRulesFolder + kDriverRuleFile},
        {paths.toolFolder + kModulesLoadFile, paths.modulesLoadFolder + kModulesLoadFile},
        {paths.toolFolder + kHelperLibraryFile, paths.libraryFolder + kHelperLibraryFile},
    };
}

DriverEntryStep CallDriver(DriverEntry entry, const SetupPaths& paths) {
    // The tool's own copy first, then the loader's usual search by name.
    return DriverEntryStep{entry, {paths.toolFolder + kHelperLibraryFile, kHelperLibraryFile}};
}

StartRegistrationStep StartRegistration(const SetupPaths& paths) {
    if (paths.wholeSystem) return StartRegistrationStep{{paths.loaderCacheTool}};
    // Under another root only that root's library folder is processed; the
    // running system's cache is never touched.
    std::string folder = paths.libraryFolder;
    folder.pop_back();
    return StartRegistrationStep{{paths.loaderCacheTool, "-n", folder}};
}

}  // namespace

std::vector<SetupStep> PlanSetup(const SetupFlags& flags, const SetupPaths& paths) {
    std::vector<SetupStep> steps;
    if (flags.install) {
        if (flags.files) {
            for (const PlacedFile& f : PlacedFiles(paths)) steps.emplace_back(CopyFileStep{f.source, f.destination});
        }
        steps.emplace_back(CallDriver(DriverEntry::Install, paths));
        if (flags.registerLibrary) steps.emplace_back(StartRegistration(paths));
        return steps;
    }

    if (flags.registerLibrary) steps.emplace_back(StartRegistration(paths));
    steps.emplace_back(CallDriver(DriverEntry::Uninstall, paths));
    // The update must not outlive the files it reads.
    if (flags.registerLibrary) steps.emplace_back(AwaitRegistrationStep{});
    if (flags.files) {
        for (const PlacedFile& f : PlacedFiles(paths)) steps.emplace_back(DeleteFileStep{f.destination});
    }
    return steps;
}

}  // namespace driversetup
