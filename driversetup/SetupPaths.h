#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace driversetup {

// The files DriverSetup places, by the names they have in the tool's folder
// and in the system folders alike.
inline constexpr const char* kDriverRuleFile = "70-lumen-tone-keeper-i2c.rules";
inline constexpr const char* kModulesLoadFile = "lumen-tone-keeper-i2c.conf";
inline constexpr const char* kHelperLibraryFile = "libDDCHelper.so";

// Environment variable naming the root prefix of the system folders.
inline constexpr const char* kSystemRootVariable = "LTK_SYSTEM_ROOT";

// The folders of one run, worked out once at start; every folder ends in '/'.
struct SetupPaths {
    std::string toolFolder;         // where DriverSetup and its files are
    std::string udevRulesFolder;    // <root>/etc/udev/rules.d/
    std::string modulesLoadFolder;  // <root>/etc/modules-load.d/
    std::string libraryFolder;      // <root>/usr/local/lib/
    bool wholeSystem = true;        // the root prefix is "/" itself
    std::string loaderCacheTool;    // the running system's ldconfig
};

// The folder part of an executable's path, its last '/' kept; nothing when
// the path holds no '/'.
std::optional<std::string> ToolFolderOf(std::string_view executablePath);

// The folder of the running executable (/proc/self/exe).
std::optional<std::string> RunningToolFolder();

// The root prefix from the variable's value: unset or empty means "/"; a
// relative path is refused (nothing), so a mistake never lands in the
// current folder.
std::optional<std::string> SystemRootFrom(const char* value);

// The first of /sbin/ldconfig and /usr/sbin/ldconfig that can be run; the
// first one when neither can, so that the failure names it.
std::string FindLoaderCacheTool();

SetupPaths MakeSetupPaths(std::string toolFolder, std::string_view root, std::string loaderCacheTool);

}  // namespace driversetup
