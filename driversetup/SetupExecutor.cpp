#include "SetupExecutor.h"

#include <optional>
#include <string>

#include "DriverLibraryCall.h"
#include "FileOperations.h"

namespace driversetup {

namespace {

struct StepRunner {
    RegistrationProcess& registration;

    std::optional<std::string> operator()(const CopyFileStep& s) const { return CopyOver(s.from, s.to); }
    std::optional<std::string> operator()(const DeleteFileStep& s) const { return RemovePlacedFile(s.path); }
    std::optional<std::string> operator()(const DriverEntryStep& s) const { return CallDriverEntry(s); }
    std::optional<std::string> operator()(const StartRegistrationStep& s) const { return registration.Start(s.argv); }
    std::optional<std::string> operator()(const AwaitRegistrationStep&) const { return registration.Await(); }
};

}  // namespace

int SetupExecutor::Run(const std::vector<SetupStep>& steps) {
    int failed = 0;
    for (const SetupStep& step : steps) {
        if (const std::optional<std::string> failure = std::visit(StepRunner{registration_}, step)) {
            errors_ << "DriverSetup: " << *failure << '\n';
            ++failed;
        }
    }
    errors_.flush();
    return failed;
}

}  // namespace driversetup
