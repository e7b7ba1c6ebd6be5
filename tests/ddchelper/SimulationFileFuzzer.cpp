// Any simulation or state file parses without harm, and the line-keeping INI
// text gives back exactly what it read.
#include <cstdlib>
#include <string_view>

#include "IniText.h"
#include "SimulationFile.h"
#include "SimulationState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const SimulationConfig config = ParseSimulationFile(text);
    if (config.displays.size() > static_cast<size_t>(MaxSimulatedDisplays)) std::abort();
    for (size_t i = 1; i < config.displays.size(); ++i) {
        if (config.displays[i - 1].index >= config.displays[i].index) std::abort();
    }

    if (IniText::Parse(text).Text() != text) std::abort();

    const std::string once = FormatSimulationState(ParseSimulationState(text));
    if (FormatSimulationState(ParseSimulationState(once)) != once) std::abort();
    return 0;
}
