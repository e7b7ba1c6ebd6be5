/*
 * Finds the device nodes that lead to displays, from the DRM connectors in sysfs or, when those
 * give none, by probing. ConnectorBuses walks the connectors, takes the adapters each one names
 * and keeps those with a node. ProbedBuses goes through the nodes instead, lets MayProbe rule
 * adapters out by name and PCI class, and only then calls hasEdid. File system errors do not
 * surface: a folder or file that cannot be read counts as empty. Entries are sorted with
 * NaturalLess, which keeps the order of the result the same from run to run.
 */
#include "I2cDiscovery.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "AdapterPolicy.h"
#include "DdcFraming.h"
#include "EdidReader.h"

namespace fs = std::filesystem;

namespace {

// Needs at least one digit after the prefix and nothing else: "i2c-4" passes, "i2c-" and "i2c-dev"
// do not.
bool IsAdapterName(const std::string& name) {
    return name.size() > 4 && name.compare(0, 4, "i2c-") == 0 && std::all_of(name.begin() + 4, name.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

// A folder that cannot be opened gives an empty list, and an error midway ends the list with the
// names read so far. The sort is needed because a directory is read in no set order.
std::vector<std::string> SortedEntries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

// A connector without a status file is taken as connected.
bool IsDisconnected(const fs::path& connector) {
    // Tests the start of the line only, so "connected", "unknown" and an empty file all count as
    // not disconnected.
    std::ifstream in(connector / "status");
    std::string status;
    return in && std::getline(in, status) && status.rfind("disconnected", 0) == 0;
}

// "card0-DP-1", not the card itself ("card0") nor a render node.
bool IsConnectorName(const std::string& name) {
    return name.rfind("card", 0) == 0 && name.find('-') != std::string::npos;
}

// The adapters a connector names: its `ddc` link (HDMI, DVI, VGA), and the
// i2c-N folders inside it, the DisplayPort AUX channel's DDC that most
// drivers give no `ddc` link.
std::vector<std::string> ConnectorAdapters(const fs::path& connector) {
    std::vector<std::string> adapters;
    std::error_code ec;
    // Only the last part of the link's target matters: "../../i2c-4" gives "i2c-4". Without a link
    // the name is empty and is not added.
    const std::string linked = fs::read_symlink(connector / "ddc", ec).filename().string();
    if (!ec && IsAdapterName(linked)) adapters.push_back(linked);
    if (!IsConnectorName(connector.filename().string())) return adapters;
    // The linked adapter may also be a folder in here; it is already in the list and is passed
    // over.
    for (const std::string& entry : SortedEntries(connector))
        if (IsAdapterName(entry) && entry != linked) adapters.push_back(entry);
    return adapters;
}

std::vector<std::string> ConnectorBuses(const DiscoveryRoots& roots) {
    std::vector<std::string> buses;
    const fs::path drm = fs::path(roots.sysfs) / "class" / "drm";
    for (const std::string& name : SortedEntries(drm)) {
        const fs::path connector = drm / name;
        if (IsDisconnected(connector)) continue;
        for (const std::string& adapter : ConnectorAdapters(connector)) {
            std::error_code ec;
            const std::string node = (fs::path(roots.dev) / adapter).string();
            if (!fs::exists(node, ec)) continue;  // i2c-dev not loaded for it
            // Two connectors can name the same adapter; its node is listed once, at the place of
            // the first.
            if (std::find(buses.begin(), buses.end(), node) == buses.end()) buses.push_back(node);
        }
    }
    return buses;
}

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// The PCI class (e.g. 0x030000) of the nearest device above the adapter
// that has one: a DisplayPort AUX adapter hangs under its connector, which
// hangs under the card. nullopt for an adapter of no PCI device.
std::optional<uint32_t> ParentClass(const fs::path& adapterFolder) {
    std::error_code ec;
    // The adapter's entry is a symbolic link in sysfs. It must be resolved first, or parent_path
    // would climb the folder of links and not the device tree.
    const fs::path folder = fs::canonical(adapterFolder, ec);
    if (ec) return std::nullopt;
    // Climbs one folder at a time and stops at the root, which has no relative path.
    for (fs::path device = folder.parent_path(); device.has_relative_path(); device = device.parent_path()) {
        const std::string text = FirstLine(device / "class");
        // No class file here, so go on to the parent. A class that is there but is not hex after
        // "0x" ends the search with nullopt instead.
        if (text.empty()) continue;
        if (text.size() < 3 || text.compare(0, 2, "0x") != 0) return std::nullopt;
        try {
            return static_cast<uint32_t>(std::stoul(text.substr(2), nullptr, 16));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool MayProbe(const DiscoveryRoots& roots, const std::string& adapter) {
    const fs::path folder = fs::path(roots.sysfs) / "bus" / "i2c" / "devices" / adapter;
    return ClassifyAdapter(FirstLine(folder / "name"), ParentClass(folder)).probe;
}

std::vector<std::string> ProbedBuses(const DiscoveryRoots& roots, const EdidProbe& hasEdid) {
    std::vector<std::string> buses;
    for (const std::string& name : SortedEntries(roots.dev)) {
        // MayProbe comes before hasEdid so that an adapter it rejects sees no traffic at all.
        if (!IsAdapterName(name) || !MayProbe(roots, name)) continue;
        const std::string node = (fs::path(roots.dev) / name).string();
        if (hasEdid(node)) buses.push_back(node);
    }
    return buses;
}

}  // namespace

// Walks both names together, comparing runs of digits as numbers and other characters one by one.
// For "a2" and "a10" the letters match, then the runs "2" and "10" have one and two digits, so
// "a2" comes first.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            // Compare by value: strip leading zeros, then length, then digits.
            size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // Without leading zeros the longer run is the larger number. Comparing lengths and
            // then digits avoids converting, so a run of any length cannot overflow.
            if (ie - is != je - js) return ie - is < je - js;
            const int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0) return c < 0;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one name is used up here, so the one with nothing left sorts first: "i2c-1" before
    // "i2c-1x". Names that differ only in leading zeros, "a02" and "a2", count as equal.
    return a.size() - i < b.size() - j;
}

// Sets the read offset to 0 before reading, as the device may stand at another one from an earlier
// read. Eight bytes are enough for the header; a short read counts as no EDID.
bool BusHasEdid(Bus& bus) {
    const uint8_t offset = 0;
    if (bus.Write(ddcci::EdidAddress, std::span(&offset, 1)) < 0) return false;
    std::array<uint8_t, 8> header{};
    return bus.Read(ddcci::EdidAddress, header) == static_cast<int>(header.size()) && HasEdidHeader(header);
}

std::vector<std::string> DiscoverDisplayBuses(const DiscoveryRoots& roots, const EdidProbe& hasEdid) {
    std::vector<std::string> buses = ConnectorBuses(roots);
    // Probing puts traffic on the buses, so it is left until the connectors have named no usable
    // node.
    if (buses.empty()) buses = ProbedBuses(roots, hasEdid);
    return buses;
}
