#include "I2cDiscovery.h"

#include <gtest/gtest.h>

#include "FakeSysCalls.h"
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
    AddConnector(root, "card0", "", nullptr);                       // the card itself: no ddc
    AddConnector(root, "card0-HDMI-A-10", "i2c-3", "connected");
    AddConnector(root, "card0-HDMI-A-2", "i2c-10", nullptr);          // no status file: taken
    AddConnector(root, "card0-DP-1", "i2c-5", "connected");
    AddConnector(root, "card0-DP-2", "i2c-6", "disconnected");
    AddConnector(root, "card0-DP-3", "i2c-7", "connected");         // node missing: i2c-dev not loaded
    AddConnector(root, "card1-DP-1", "i2c-5", "connected");         // same adapter again
    for (const char* n : {"i2c-3", "i2c-5", "i2c-6", "i2c-10"}) AddNode(root, n);

    FakeSysCalls sys;  // no probing may happen: every node is unknown to it
    const std::string dev = (root.Path() / "dev").string();
    EXPECT_EQ(DiscoverDisplayBuses(RootsIn(root), sys),
              (std::vector<std::string>{dev + "/i2c-5", dev + "/i2c-10", dev + "/i2c-3"}));
}

TEST(I2cDiscovery, WithoutDrmConnectorsProbesNodesForAnEdid) {
    TempFolder root;
    for (const char* n : {"i2c-0", "i2c-1", "i2c-2", "i2c-3", "i2c-10", "i2c-dev-not-a-node", "null"}) AddNode(root, n);
    const std::string dev = (root.Path() / "dev").string();
    fs::create_directories(root.Path() / "sys/bus/i2c/devices/i2c-3");
    WriteText((root.Path() / "sys/bus/i2c/devices/i2c-3/name").string(), "SMBus I801 adapter at efa0\n");
    FakeSysCalls sys;
    sys.nodes[dev + "/i2c-3"].replies[0x50] = EdidStart;  // must not even be opened
    sys.nodes[dev + "/i2c-0"].openError = -EACCES;
    sys.nodes[dev + "/i2c-1"].replies[0x50] = EdidStart;
    sys.nodes[dev + "/i2c-2"].replies[0x50] = {0x12, 0x34};  // some other chip
    sys.nodes[dev + "/i2c-10"].replies[0x50] = EdidStart;

    EXPECT_EQ(DiscoverDisplayBuses(RootsIn(root), sys), (std::vector<std::string>{dev + "/i2c-1", dev + "/i2c-10"}));
    EXPECT_EQ(sys.nodes[dev + "/i2c-1"].writes.at(0), std::make_pair(uint8_t{0x50}, std::vector<uint8_t>{0x00}))
        << "the probe reads from EDID offset 0";
    EXPECT_TRUE(sys.nodes[dev + "/i2c-3"].writes.empty()) << "the SMBus is left alone";
    EXPECT_EQ(sys.openFds, 0);
}

TEST(I2cDiscovery, NothingThereGivesNoBuses) {
    TempFolder root;
    FakeSysCalls sys;
    EXPECT_TRUE(DiscoverDisplayBuses(RootsIn(root), sys).empty());
}

TEST(I2cDiscovery, NaturalOrder) {
    EXPECT_TRUE(NaturalLess("i2c-2", "i2c-10"));
    EXPECT_FALSE(NaturalLess("i2c-10", "i2c-2"));
    EXPECT_TRUE(NaturalLess("card0-DP-1", "card0-HDMI-A-1"));
    EXPECT_TRUE(NaturalLess("i2c", "i2c-0"));
    EXPECT_FALSE(NaturalLess("i2c-3", "i2c-3"));
}
