#pragma once

#include <ostream>
#include <vector>

#include "RegistrationProcess.h"
#include "SetupStep.h"

namespace driversetup {

// Carries out the steps of a run in order. No step depends on another's
// result; each one that fails writes one line to `errors` and the run goes on.
class SetupExecutor {
public:
    explicit SetupExecutor(std::ostream& errors) : errors_(errors) {}

    // Returns how many steps failed.
    int Run(const std::vector<SetupStep>& steps);

private:
    std::ostream& errors_;
    RegistrationProcess registration_;
};

}  // namespace driversetup
