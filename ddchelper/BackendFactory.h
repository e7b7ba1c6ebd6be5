#pragma once

#include <memory>

#include "DisplayBackend.h"

// The backend InitDDCHelper uses: the simulated displays of the file named
// by DDCHELPER_SIMULATION when it is set and not empty, else i2c-dev on the
// real system. The i2c-dev backends share one process-wide driver loader, so
// UninstallDriver undoes what any InstallDriver of this process did.
std::unique_ptr<DisplayBackend> MakeBackendFromEnvironment();

constexpr const char* SimulationVariable = "DDCHELPER_SIMULATION";
