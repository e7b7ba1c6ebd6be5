#include "I2cDiscovery.h"

#include <gtest/gtest.h>

#include "AdapterPolicy.h"
#include "FakeSysCalls.h"
#include "LinuxI2cBus.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> EdidStart = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x59, 0x8B};

// A connector folder as the kernel lays it out: ddc links to the adapter.
void AddConnector(const TempFolder& root, const std::string& name, const std::string& adapter, const char* status) {
    const fs::path connector = root.Path() / "sys/class/drm" / name;
    fs::create_directories(connector);
    if (!adapter.empty()) {
        const fs::path device = root.Path() / "sys/devices/pci0000:00" / adapter;
        fs::create_directories(device);
        fs::create_symlink(device, connector / "ddc");
    }
    if (status) WriteText((connector / "status").string(), std::string(status) + "\n");
}

// Each node probed on a bus of its own, as the backend probes its nodes.
EdidProbe ProbeOver(SysCalls& sys) {
    return [&sys](const std::string& node) {
        const auto bus = LinuxI2cBus::Open(sys, node, nullptr);
        return bus && BusHasEdid(*bus);
    };
}

void AddNode(const TempFolder& root, const std::string& name) {
    fs::create_directories(root.Path() / "dev");
    WriteText((root.Path() / "dev" / name).string(), "");
}

DiscoveryRoots RootsIn(const TempFolder& root) {
    return {(root.Path() / "sys").string(), (root.Path() / "dev").string()};
}

}  // namespace

TEST(I2cDiscovery, ConnectedDrmConnectorsGiveTheirBusesInNaturalOrder) {
    TempFolder root;
    AddConnector(root, "card0", "", nullptr);  // the card itself: no ddc
    AddConnector(root, "card0-HDMI-A-10", "i2c-3", "connected");
    AddConnector(root, "card0-HDMI-A-2", "i2c-10", nullptr);  // no status file: taken
    AddConnector(root, "card0-DP-1", "i2c-5", "connected");
    AddConnector(root, "card0-DP-2", "i2c-6", "disconnected");
    AddConnector(root, "card0-DP-3", "i2c-7", "connected");  // node missing: i2c-dev not loaded
    AddConnector(root, "card1-DP-1", "i2c-5", "connected");  // same adapter again
    // DisplayPort AUX adapters live inside their connector, without a ddc link.
    AddConnector(root, "card1-DP-2", "", "connected");
    fs::create_directories(root.Path() / "sys/class/drm/card1-DP-2/i2c-8");
    AddConnector(root, "card1-DP-3", "", "disconnected");
    fs::create_directories(root.Path() / "sys/class/drm/card1-DP-3/i2c-9");
    fs::create_directories(root.Path() / "sys/class/drm/card0/i2c-11");  // not a connector
    for (const char* n : {"i2c-3", "i2c-5", "i2c-6", "i2c-8", "i2c-9", "i2c-10", "i2c-11"}) AddNode(root, n);

    FakeSysCalls sys;  // no probing may happen: every node is unknown to it
    const std::string dev = (root.Path() / "dev").string();
    EXPECT_EQ(DiscoverDisplayBuses(RootsIn(root), ProbeOver(sys)),
              (std::vector<std::string>{dev + "/i2c-5", dev + "/i2c-10", dev + "/i2c-3", dev + "/i2c-8"}));
}

// An adapter's sysfs folder under a device of PCI class `pciClass` ("" for
// none), linked from bus/i2c/devices as the kernel does.
void AddAdapter(const TempFolder& root, const std::string& adapter, const std::string& name,
                const std::string& pciClass) {
    const fs::path device = root.Path() / "sys/devices/pci0000:00" / ("0000:00:0" + adapter.substr(4) + ".0");
    fs::create_directories(device / adapter);
    if (!pciClass.empty()) WriteText((device / "class").string(), pciClass + "\n");
    WriteText((device / adapter / "name").string(), name + "\n");
    fs::create_directories(root.Path() / "sys/bus/i2c/devices");
    fs::create_symlink(device / adapter, root.Path() / "sys/bus/i2c/devices" / adapter);
    AddNode(root, adapter);
}

TEST(I2cDiscovery, WithoutDrmConnectorsProbesOnlyDisplayAdaptersForAnEdid) {
    TempFolder root;
    AddAdapter(root, "i2c-0", "i915 gmbus dpb", "0x030000");  // cannot be opened
    AddAdapter(root, "i2c-1", "AMDGPU DM i2c hw bus 1", "0x030000");
    AddAdapter(root, "i2c-2", "i915 gmbus dpc", "0x030000");  // some other chip at 0x50
    AddAdapter(root, "i2c-3", "SMBus I801 adapter at efa0", "0x0c0500");
    AddAdapter(root, "i2c-4", "AMDGPU SMU 0", "0x030000");  // on the graphics card all the same
    AddAdapter(root, "i2c-5", "Synopsys DesignWare I2C adapter", "");
    AddAdapter(root, "i2c-6", "some future gpu bus", "0x030000");
    AddAdapter(root, "i2c-7", "some sensor hub", "0x118000");
    AddAdapter(root, "i2c-10", "DPDDC-B", "0x030000");
    // Unknown names judged by the device above: a DP AUX adapter under its
    // connector under the card, and a mux channel under the chipset SMBus.
    const fs::path card = root.Path() / "sys/devices/pci0000:00/0000:01:00.0";
    const fs::path smbus = root.Path() / "sys/devices/pci0000:00/0000:00:1f.4";
    for (const auto& [adapter, folder] :
         {std::pair{"i2c-11", card / "drm/card0/card0-DP-1/i2c-11"}, std::pair{"i2c-12", smbus / "i2c-3/i2c-12"}}) {
        fs::create_directories(folder);
        WriteText((folder / "name").string(), "some bus\n");
        fs::create_symlink(folder, root.Path() / "sys/bus/i2c/devices" / adapter);
        AddNode(root, adapter);
    }
    WriteText((card / "class").string(), "0x030000\n");
    WriteText((smbus / "class").string(), "0x0c0500\n");
    for (const char* n : {"i2c-dev-not-a-node", "null"}) AddNode(root, n);
    const std::string dev = (root.Path() / "dev").string();
    FakeSysCalls sys;
    sys.nodes[dev + "/i2c-0"].openError = -EACCES;
    sys.nodes[dev + "/i2c-2"].replies[0x50] = {0x12, 0x34};
    for (const char* n : {"i2c-1", "i2c-3", "i2c-4", "i2c-5", "i2c-6", "i2c-7", "i2c-10", "i2c-11", "i2c-12"})
        sys.nodes[dev + "/" + n].replies[0x50] = EdidStart;

    EXPECT_EQ(DiscoverDisplayBuses(RootsIn(root), ProbeOver(sys)),
              (std::vector<std::string>{dev + "/i2c-1", dev + "/i2c-6", dev + "/i2c-10", dev + "/i2c-11"}));
    EXPECT_EQ(sys.nodes[dev + "/i2c-1"].writes.at(0), std::make_pair(uint8_t{0x50}, std::vector<uint8_t>{0x00}))
        << "the probe reads from EDID offset 0";
    for (const char* n : {"i2c-3", "i2c-4", "i2c-5", "i2c-7", "i2c-12"})
        EXPECT_EQ(sys.nodes[dev + "/" + n].rdwrCalls + sys.nodes[dev + "/" + n].slaveCalls, 0) << n << " was touched";
    EXPECT_EQ(sys.openFds, 0);
}

TEST(I2cDiscovery, AdapterTable) {
    struct Case {
        const char* name;
        std::optional<uint32_t> parentClass;
        bool probe;
    };
    const Case cases[] = {
        // Display buses by name, wherever they hang.
        {"i915 gmbus dpc", 0x030000, true},
        {"AUX B/DDI B/PHY B", 0x030000, true},
        {"DPDDC-A", std::nullopt, true},
        {"AMDGPU DM i2c hw bus 0", 0x030000, true},
        {"AMDGPU DM aux hw bus 2", 0x030000, true},
        {"Radeon i2c bit bus 0x90", 0x030000, true},
        {"radeon i2c hw bus DVI", 0x030000, true},
        {"AMDGPU i2c bit bus 0x90", 0x030000, true},
        {"AST i2c bit bus", 0x030000, true},
        {"NVIDIA i2c adapter 1 at 1:00.0", 0x030000, true},
        {"nvkm-0000:01:00.0-bus-0005", 0x030000, true},
        {"DesignWare HDMI", std::nullopt, true},
        // Never, even on the graphics card.
        {"AMDGPU SMU", 0x030000, false},
        {"AMDGPU SMU 1", 0x030000, false},
        {"SMBus I801 adapter at efa0", 0x0c0500, false},
        {"SMBus PIIX4 adapter port 0 at 0b00", 0x0c0500, false},
        {"smu", std::nullopt, false},
        {"soc:i2cdsi", std::nullopt, false},
        {"Synopsys DesignWare I2C adapter", 0x030000, false},
        {"NVIDIA GPU I2C adapter", 0x030000, false},
        // Unknown names: by the class of the device above the adapter.
        {"unknown gpu bus", 0x030200, true},
        {"unknown smbus", 0x0c0500, false},
        {"unknown", 0x0c8000, false},
        {"unknown", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const AdapterVerdict v = ClassifyAdapter(c.name, c.parentClass);
        EXPECT_EQ(v.probe, c.probe) << c.name;
        EXPECT_FALSE(v.reason.empty()) << c.name;
    }
}

TEST(I2cDiscovery, NothingThereGivesNoBuses) {
    TempFolder root;
    FakeSysCalls sys;
    EXPECT_TRUE(DiscoverDisplayBuses(RootsIn(root), ProbeOver(sys)).empty());
}

TEST(I2cDiscovery, NaturalOrder) {
    EXPECT_TRUE(NaturalLess("i2c-2", "i2c-10"));
    EXPECT_FALSE(NaturalLess("i2c-10", "i2c-2"));
    EXPECT_TRUE(NaturalLess("card0-DP-1", "card0-HDMI-A-1"));
    EXPECT_TRUE(NaturalLess("i2c", "i2c-0"));
    EXPECT_FALSE(NaturalLess("i2c-3", "i2c-3"));
}
