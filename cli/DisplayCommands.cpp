// ltkctl list | edid | sensor: the displays, their EDID and the ambient sensor,
// reached through the monitor link exactly as the tray program reaches them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CommandWords.h"
#include "Commands.h"
#include "EdidFile.h"
#include "Edidclass.h"
#include "MonitorChannel.h"
#include "OpenedMonitorLink.h"
#include "SafeFile.h"
#include "VendorCommands.h"

namespace {

// Larger than any EDID report; refuses to slurp an arbitrary big file.
constexpr size_t kMaxEdidFileSize = 1 << 20;

// EDID texts are raw bytes: anything a terminal would not show plainly is
// written as \xNN, and the backslash doubled so that the output stays
// unambiguous.
std::string Printable(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c <= 0x7E) {
            out += ch;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

bool RefuseArguments(const char* command, const std::vector<std::string>& args) {
    const std::vector<std::string> operands = Operands(args);
    if (operands.empty()) return false;
    std::fprintf(stderr, "ltkctl %s: takes no arguments (got '%s')\n", command, operands[0].c_str());
    return true;
}

// EDID blocks are 128 bytes whose sum is 0 modulo 256. The numbers (0 the
// base block) of those whose checksum is wrong; a short last block is left
// to the decoder.
std::vector<size_t> BlocksWithWrongChecksum(const std::vector<uint8_t>& bytes) {
    constexpr size_t kBlock = 128;
    std::vector<size_t> wrong;
    for (size_t start = 0; start + kBlock <= bytes.size(); start += kBlock) {
        unsigned sum = 0;
        for (size_t i = start; i < start + kBlock; ++i) sum += bytes[i];
        if (sum % 256 != 0) wrong.push_back(start / kBlock);
    }
    return wrong;
}

bool ReadWholeFile(const std::string& path, std::string& contents, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "'" + path + "' is a folder, not an EDID file";
        return false;
    }
    ltk::FileReadResult file = ltk::ReadBoundedFile(path, kMaxEdidFileSize);
    switch (file.status) {
    case ltk::FileReadStatus::Ok:
        contents = std::move(file.bytes);
        return true;
    case ltk::FileReadStatus::TooLarge:
        error = "'" + path + "' is too large for an EDID file";
        return false;
    case ltk::FileReadStatus::Missing:
    case ltk::FileReadStatus::Unreadable:
        error = "cannot open '" + path + "'" +
                (file.error != 0 ? std::string(": ") + std::strerror(file.error) : std::string());
        return false;
    case ltk::FileReadStatus::NotAFile:
        break;
    }
    error = "cannot read '" + path + "'";
    return false;
}

}  // namespace

int RunListCommand(const std::vector<std::string>& args) {
    if (RefuseArguments("list", args)) return kBadInput;
    const OpenedMonitorLink link;
    std::printf("displays found: %d\n", MonitorTable.count);
    // The selection leaves only the last EDID it read; each display's own
    // identity is read again for the listing.
    TEDID edid(MonitorEdid->length);
    std::string kept;
    int keptCount = 0;
    int selectedNumber = 0;
    for (int32_t i = 0; i < MonitorTable.count; ++i) {
        const int32_t handle = MonitorTable.handles[i];
        ReadEdidAfresh(handle, edid);
        // The program keeps every Velk display, the selected one first, and
        // numbers them as status and brightness --display do: 1 the first.
        std::string heading = "not kept";
        if (IsKeptDisplay(MonitorTable, i, edid)) {
            const std::string number = std::to_string(++keptCount);
            if (i == MonitorTable.selected) selectedNumber = keptCount;
            heading = "display " + number;
            kept += (kept.empty() ? "" : " ") + number;
        }
        std::printf("%s: handle 0x%08X, manufacturer \"%s\", product code %s, name \"%s\", serial \"%s\"\n",
                    heading.c_str(), static_cast<unsigned>(handle), Printable(EdidManufacturer(edid)).c_str(),
                    EdidProductCode(edid).c_str(), Printable(EdidMonitorName(edid)).c_str(),
                    Printable(EdidSerialNumber(edid)).c_str());
    }
    if (MonitorTable.selected < 0) {
        std::printf("selected: none (no display whose name begins with \"Velk\")\n");
        return kNoResult;
    }
    std::printf("selected: %d\n", selectedNumber);
    std::printf("kept: %s\n", kept.c_str());
    return kDone;
}

int RunEdidCommand(const std::vector<std::string>& args) {
    const std::vector<std::string> operands = Operands(args);
    if (operands.size() != 1) {
        std::fprintf(stderr, "usage: ltkctl edid FILE\n");
        return kBadInput;
    }
    if (operands == args && operands[0].size() > 1 && operands[0][0] == '-') {
        std::fprintf(stderr, "ltkctl edid: unknown option '%s' (put -- before a file name that begins with -)\n",
                     operands[0].c_str());
        return kBadInput;
    }
    std::string contents;
    std::string error;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(operands[0], contents, error) || !ParseEdidFile(contents, bytes, error)) {
        std::fprintf(stderr, "ltkctl edid: %s\n", error.c_str());
        return kBadInput;
    }
    // Decoded all the same: a wrong checksum is often a single bad byte of
    // a block whose texts are still worth reading.
    for (size_t block : BlocksWithWrongChecksum(bytes))
        std::fprintf(stderr, "ltkctl edid: warning: the checksum of block %zu is wrong\n", block);
    // The record the program decodes: the base block and the first extension,
    // zeros where the file has no extension.
    TEDID edid(256);
    for (size_t i = 0; i < bytes.size() && i < static_cast<size_t>(edid.length); ++i) {
        edid.data[i] = bytes[i];
    }
    std::printf("Manufacturer: %s\n", Printable(EdidManufacturer(edid)).c_str());
    std::printf("Product Code: %s\n", Printable(EdidProductCode(edid)).c_str());
    std::printf("Monitor Name: %s\n", Printable(EdidMonitorName(edid)).c_str());
    std::printf("Serial Number: %s\n", Printable(EdidSerialNumber(edid)).c_str());
    return kDone;
}

int RunSensorCommand(const std::vector<std::string>& args) {
    if (RefuseArguments("sensor", args)) return kBadInput;
    const OpenedMonitorLink link;
    if (MonitorTable.selected < 0) {
        std::fprintf(stderr, "ltkctl sensor: Failed to find any of the supported Velk displays.\n");
        return kNoResult;
    }
    SensorReading reading;
    if (ReadAmbientSensor(reading) != 0) {
        std::fprintf(stderr, "ltkctl sensor: no complete reading: the display did not answer\n");
        return kNoResult;
    }
    std::printf("%d %d %d %d\n", reading.red, reading.green, reading.blue, reading.white);
    return kDone;
}
