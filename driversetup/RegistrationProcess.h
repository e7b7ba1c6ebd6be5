#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace driversetup {

// The loader-cache update as a child process: started from an argv (no
// shell), its output discarded, its errors left on standard error.
class RegistrationProcess {
public:
    RegistrationProcess() = default;
    RegistrationProcess(const RegistrationProcess&) = delete;
    RegistrationProcess& operator=(const RegistrationProcess&) = delete;

    // Nothing on success, otherwise why it could not be started.
    std::optional<std::string> Start(const std::vector<std::string>& argv);

    // Waits for the started process; nothing when it ended with status 0 or
    // none was started, otherwise how it ended.
    std::optional<std::string> Await();

private:
    pid_t pid_ = -1;
    std::string program_;
};

}  // namespace driversetup
