#pragma once

#include <optional>
#include <string>

#include "SetupStep.h"

namespace driversetup {

// Loads the first of the step's library names that loads, calls
// InstallDriver(0, 1) or UninstallDriver() and releases the library. Nothing
// on success; otherwise why the call did not happen or what it returned.
std::optional<std::string> CallDriverEntry(const DriverEntryStep& step);

}  // namespace driversetup
