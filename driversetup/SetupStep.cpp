#include "SetupStep.h"

namespace driversetup {

namespace {

std::string Join(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line += ' ';
        line += w;
    }
    return line;
}

struct Describer {
    std::string operator()(const CopyFileStep& s) const { return "copy " + s.from + " -> " + s.to; }
    std::string operator()(const DeleteFileStep& s) const { return "delete " + s.path; }
    std::string operator()(const DriverEntryStep& s) const {
        return std::string(s.entry == DriverEntry::Install ? "call InstallDriver(0, 1)" : "call UninstallDriver()") +
               " from " + Join(s.libraryNames);
    }
    std::string operator()(const StartRegistrationStep& s) const { return "start " + Join(s.argv); }
    std::string operator()(const AwaitRegistrationStep&) const { return "await registration"; }
};

}  // namespace

std::string DescribeStep(const SetupStep& step) { return std::visit(Describer{}, step); }

std::ostream& operator<<(std::ostream& out, const SetupStep& step) { return out << DescribeStep(step); }

}  // namespace driversetup
