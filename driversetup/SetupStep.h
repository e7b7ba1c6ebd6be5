#pragma once

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace driversetup {

// Copy a file over whatever is at the destination.
struct CopyFileStep {
    std::string from;
    std::string to;
    bool operator==(const CopyFileStep&) const = default;
};

// Remove one placed file.
struct DeleteFileStep {
    std::string path;
    bool operator==(const DeleteFileStep&) const = default;
};

enum class DriverEntry { Install, Uninstall };

// Load the helper library (first name that loads), call one entry, release it.
struct DriverEntryStep {
    DriverEntry entry = DriverEntry::Install;
    std::vector<std::string> libraryNames;
    bool operator==(const DriverEntryStep&) const = default;
};

// Start the loader-cache update as a program with this argv, without waiting.
struct StartRegistrationStep {
    std::vector<std::string> argv;
    bool operator==(const StartRegistrationStep&) const = default;
};

// Wait until the last started loader-cache update has ended.
struct AwaitRegistrationStep {
    bool operator==(const AwaitRegistrationStep&) const = default;
};

using SetupStep =
    std::variant<CopyFileStep, DeleteFileStep, DriverEntryStep, StartRegistrationStep, AwaitRegistrationStep>;

// One line such as "copy A -> B" or "call InstallDriver(0, 1)".
std::string DescribeStep(const SetupStep& step);
std::ostream& operator<<(std::ostream& out, const SetupStep& step);

}  // namespace driversetup
