#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t SimulatedEdidSize = 256;
constexpr int MaxSimulatedDisplays = 64;
// Larger simulation and state files are refused unread: a few dozen
// displays take a few kilobytes.
constexpr size_t MaxSimulationFileBytes = 1 << 20;

// Sensor channel order, as the ambient sensor query numbers them.
enum SensorChannel { SensorRed = 0, SensorGreen = 1, SensorBlue = 2, SensorWhite = 3 };
using SensorCounts = std::array<uint16_t, 4>;

// One [DisplayN] section of a simulation file.
struct SimDisplayConfig {
    int index = 0;  // N of [DisplayN]
    std::array<uint8_t, SimulatedEdidSize> edid{};
    SensorCounts sensor{300, 320, 260, 900};  // an ordinary lit office
    bool failWrites = false;                  // FailWrites: every DDC/CI write fails on the bus
    bool failReads = false;                   // FailReads: every DDC/CI read fails on the bus
    bool failEveryOtherRead = false;          // FailEveryOtherRead: reads 1, 3, 5 ... fail
    bool badChecksum = false;                 // BadChecksum: replies carry a wrong checksum
    bool nullReplies = false;                 // NullReply: the display answers "nothing to say"
    // StopAnsweringAfter: the display takes this many more messages, then
    // answers nothing until the key is removed or given another value.
    std::optional<uint32_t> stopAnsweringAfter;
    // SilentChannel: a sensor channel whose queries are taken but never
    // answered (the read after them fails), while the rest answers.
    std::optional<uint8_t> silentChannel;
    // FailChannelWrites: a sensor channel each of whose queries is lost on
    // the bus twice (the write fails) before the third write of it goes
    // through; the display keeps its answer to the request before.
    std::optional<uint8_t> failChannelWrites;
    // The display coming and going, as a monitor on a desk does. PoweredOff:
    // switched off, nothing answers on 0x37 (its EDID, fed by the host's
    // 5 V, still reads). Unplugged: on no bus at all, not enumerated.
    // Port: the connector it is plugged into; another value is a re-plug
    // that gives it another handle. Resumes: each new value marks a resume
    // of the machine that reset the display. Each change of these four
    // leaves the display with its own neutral matrix.
    bool poweredOff = false;
    bool unplugged = false;
    uint32_t port = 0;
    uint32_t resumes = 0;
};

// The displays of a simulation file in enumeration order, with one message
// per line that was ignored.
struct SimulationConfig {
    std::vector<SimDisplayConfig> displays;
    std::vector<std::string> problems;
};

// Never fails: bad lines are left out and described in `problems`.
SimulationConfig ParseSimulationFile(std::string_view text);

// "R G B W", four counts 0-65535.
std::optional<SensorCounts> ParseSensorCounts(std::string_view text);
// The N of a "DisplayN" section name (any case).
std::optional<int> DisplaySectionIndex(std::string_view section);
std::string DisplaySectionName(int index);
// The name a display is enumerated under: its section, and its port when
// that is not 0 ("Display0", "Display0.port2").
std::string DisplayBusName(const SimDisplayConfig& display);
// The section index of an enumerated name.
std::optional<int> DisplayIndexOfBusName(std::string_view name);

// Changes Sensor of [DisplayN] in a simulation file, keeping every other
// line; the file is replaced atomically. False with `error` set when the file
// cannot be read or written or has no such section.
bool SetSimulatedLight(const std::string& path, int display, const SensorCounts& counts, std::string* error);
