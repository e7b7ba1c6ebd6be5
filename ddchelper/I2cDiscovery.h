#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Bus.h"

// Where discovery looks; tests point both at a fake tree.
struct DiscoveryRoots {
    std::string sysfs = "/sys";
    std::string dev = "/dev";
};

// The i2c-dev nodes of the connected displays, in a stable order: the DDC
// buses of the DRM connectors (<sysfs>/class/drm/*/ddc, a link to the
// adapter i2c-N, whose node is <dev>/i2c-N, and a DisplayPort connector's
// AUX adapter, the folder <sysfs>/class/drm/card*-*/i2c-N), skipping
// disconnected ones;
// failing that, every <dev>/i2c-* that has an EDID at 0x50 among the
// adapters that ClassifyAdapter admits (by <sysfs>/bus/i2c/devices/i2c-N/name
// and the PCI class of the device above it); no other adapter is touched.
// `hasEdid` probes one node (the caller owns the node's bus and its lock);
// it is called only in the second case.
using EdidProbe = std::function<bool(const std::string& node)>;
std::vector<std::string> DiscoverDisplayBuses(const DiscoveryRoots& roots, const EdidProbe& hasEdid);

// An EDID header at 0x50 of the bus.
bool BusHasEdid(Bus& bus);

// "a2" < "a10": numbers inside names compare by value.
bool NaturalLess(const std::string& a, const std::string& b);
