#include "SetupPaths.h"

#include <unistd.h>

#include <array>
#include <climits>

namespace driversetup {

std::optional<std::string> ToolFolderOf(std::string_view executablePath) {
    const std::size_t slash = executablePath.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return std::string(executablePath.substr(0, slash + 1));
}

std::optional<std::string> RunningToolFolder() {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // A full buffer may mean a cut path: refuse it rather than guess.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    return ToolFolderOf(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

std::optional<std::string> SystemRootFrom(const char* value) {
    if (value == nullptr || *value == '\0') return std::string("/");
    if (*value != '/') return std::nullopt;
    return std::string(value);
}

std::string FindLoaderCacheTool() {
    constexpr std::array<const char*, 2> kCandidates = {"/sbin/ldconfig", "/usr/sbin/ldconfig"};
    for (const char* candidate : kCandidates) {
        if (access(candidate, X_OK) == 0) return candidate;
    }
    return kCandidates.front();
}

SetupPaths MakeSetupPaths(std::string toolFolder, std::string_view root, std::string loaderCacheTool) {
    std::string base(root);
    while (!base.empty() && base.back() == '/') base.pop_back();

    SetupPaths paths;
    paths.toolFolder = std::move(toolFolder);
    paths.udevRulesFolder = base + "/etc/udev/rules.d/";
    paths.modulesLoadFolder = base + "/etc/modules-load.d/";
    paths.libraryFolder = base + "/usr/local/lib/";
    paths.wholeSystem = base.empty();
    paths.loaderCacheTool = std::move(loaderCacheTool);
    return paths;
}

}  // namespace driversetup
