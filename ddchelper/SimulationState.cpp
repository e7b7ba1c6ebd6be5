/*
 * Converts the simulation's counters and the displays' last received values to INI text and back,
 * without touching a file itself. Formatting writes one [Simulation] section, then one section per
 * display in ascending index order; parsing walks the key lines in file order and stores what fits
 * into a fresh state. The two directions share nothing but the spelling of the keys, so a key
 * renamed on one side alone is dropped on the next read.
 */
#include "SimulationState.h"

#include <algorithm>
#include <cstdio>

#include "IniText.h"
#include "Numbers.h"
#include "SimulationFile.h"
#include "Text.h"

using ltk::EqualNoCase;

namespace {

template <typename T>
std::optional<T> Number(std::string_view text, int base = 10) {
    return ltk::WholeNumber<T>(text, base);
}

// A list that ParseNumberList refuses yields nullopt, so the caller keeps the matrix it had
// instead of a partly filled one.
std::optional<std::array<uint16_t, 9>> ParseMatrix(std::string_view text) {
    std::array<uint16_t, 9> m{};
    if (!ltk::ParseNumberList<uint16_t>(text, m)) return std::nullopt;
    return m;
}

// A value that does not parse leaves its field untouched, and an unknown key falls through every
// branch. When a key is repeated, the last value that parses wins.
void ApplyDisplayKey(const IniLine& line, SimDisplayState& d) {
    const std::string& k = line.key;
    if (EqualNoCase(k, "Messages")) {
        if (auto v = Number<uint64_t>(line.value)) d.messages = *v;
    } else if (EqualNoCase(k, "SensorQueries")) {
        if (auto v = Number<uint64_t>(line.value)) d.sensorQueries = *v;
    } else if (EqualNoCase(k, "MatrixWrites")) {
        if (auto v = Number<uint64_t>(line.value)) d.matrixWrites = *v;
    } else if (EqualNoCase(k, "VcpWrites")) {
        if (auto v = Number<uint64_t>(line.value)) d.vcpWrites = *v;
    } else if (EqualNoCase(k, "Matrix")) {
        if (auto m = ParseMatrix(line.value)) d.matrix = *m;
    } else if (EqualNoCase(k, "LastMessage")) {
        d.lastMessage = line.value;
    } else if (k.size() == 5 && EqualNoCase(k.substr(0, 3), "VCP")) {
        // The length test leaves exactly two characters for the code, read as hex, while the value
        // is decimal: "VCP10=50" stores 50 under code 0x10. Both must parse, or no entry is made.
        const auto code = Number<uint8_t>(std::string_view(k).substr(3), 16);
        const auto value = Number<uint16_t>(line.value);
        if (code && value) d.vcp[*code] = *value;
    }
}

}  // namespace

std::string SimulationStatePath(const std::string& simulationFile) { return simulationFile + ".state"; }

std::string FormatSimulationState(const SimulationState& state) {
    std::string text = "[Simulation]\n";
    text += "InstallDriverCalls=" + std::to_string(state.installDriverCalls) + "\n";
    text += "UninstallDriverCalls=" + std::to_string(state.uninstallDriverCalls) + "\n";
    text += "BusCpuMicroseconds=" + std::to_string(state.busCpuMicroseconds) + "\n";
    text += "BusWaits=" + std::to_string(state.busWaits) + "\n";
    for (const auto& [index, d] : state.displays) {
        text += "\n[" + DisplaySectionName(index) + "]\n";
        text += "Messages=" + std::to_string(d.messages) + "\n";
        text += "SensorQueries=" + std::to_string(d.sensorQueries) + "\n";
        text += "MatrixWrites=" + std::to_string(d.matrixWrites) + "\n";
        text += "VcpWrites=" + std::to_string(d.vcpWrites) + "\n";
        // An absent matrix gets no line, which keeps it distinct from a matrix of nine zeros after
        // a round trip.
        if (d.matrix) {
            text += "Matrix=";
            for (size_t i = 0; i < d.matrix->size(); ++i) text += (i ? " " : "") + std::to_string((*d.matrix)[i]);
            text += "\n";
        }
        for (const auto& [code, value] : d.vcp) {
            char key[8];
            // The padding matters: code 6 becomes "VCP06", the five characters ApplyDisplayKey
            // insists on. With the terminator that takes six of the eight bytes.
            std::snprintf(key, sizeof key, "VCP%02X", code);
            text += std::string(key) + "=" + std::to_string(value) + "\n";
        }
        if (!d.lastMessage.empty()) text += "LastMessage=" + d.lastMessage + "\n";
    }
    return text;
}

SimulationState ParseSimulationState(std::string_view text) {
    SimulationState state;
    const IniText ini = IniText::Parse(text);
    for (const IniLine& line : ini.Lines()) {
        if (line.kind != IniLine::Kind::Key) continue;
        if (EqualNoCase(line.section, "Simulation")) {
            if (EqualNoCase(line.key, "InstallDriverCalls")) {
                if (auto v = Number<uint64_t>(line.value)) state.installDriverCalls = *v;
            } else if (EqualNoCase(line.key, "UninstallDriverCalls")) {
                if (auto v = Number<uint64_t>(line.value)) state.uninstallDriverCalls = *v;
            } else if (EqualNoCase(line.key, "BusCpuMicroseconds")) {
                if (auto v = Number<uint64_t>(line.value)) state.busCpuMicroseconds = *v;
            } else if (EqualNoCase(line.key, "BusWaits")) {
                if (auto v = Number<uint64_t>(line.value)) state.busWaits = *v;
            }
        } else if (const auto index = DisplaySectionIndex(line.section)) {
            // Indexing the map creates the display at its first key line, even if that key is
            // unknown; later sections with the same index add to the same entry.
            ApplyDisplayKey(line, state.displays[*index]);
        }
    }
    return state;
}
