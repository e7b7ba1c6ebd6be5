#include "BackendFactory.h"

#include <cstdlib>

#include "DriverLoader.h"
#include "I2cBackend.h"
#include "SimulationBackend.h"

std::unique_ptr<DisplayBackend> MakeBackendFromEnvironment() {
    const char* simulation = std::getenv(SimulationVariable);
    if (simulation && *simulation) return std::make_unique<SimulationBackend>(simulation);
    static DriverLoader driver(RealDriverSystem());
    return std::make_unique<I2cBackend>(DiscoveryRoots{}, SystemCalls(), driver);
}
