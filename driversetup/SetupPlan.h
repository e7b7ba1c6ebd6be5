#pragma once

#include <vector>

#include "SetupFlags.h"
#include "SetupPaths.h"
#include "SetupStep.h"

namespace driversetup {

// The steps of one run, in the order they are carried out.
std::vector<SetupStep> PlanSetup(const SetupFlags& flags, const SetupPaths& paths);

}  // namespace driversetup
