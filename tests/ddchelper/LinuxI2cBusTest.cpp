#include "LinuxI2cBus.h"

#include <gtest/gtest.h>

#include "FakeSysCalls.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<LinuxI2cBus> OpenBus(FakeSysCalls& sys) {
    int error = 0;
    auto bus = LinuxI2cBus::Open(sys, "/dev/i2c-4", &error);
    EXPECT_TRUE(bus) << error;
    return bus;
}

}  // namespace

TEST(LinuxI2cBus, SetsTheSlaveAddressOnlyWhenItChanges) {
    FakeSysCalls sys;
    sys.nodes["/dev/i2c-4"].replies[0x37] = {0x6E, 0x80, 0xBE};
    {
        auto bus = OpenBus(sys);
        const Bytes frame = {0x51, 0x82, 0x01, 0x10, 0xAC};
        EXPECT_EQ(bus->Write(0x37, frame), 0);
        Bytes reply(3);
        EXPECT_EQ(bus->Read(0x37, reply), 3);
        EXPECT_EQ(reply, (Bytes{0x6E, 0x80, 0xBE}));
        EXPECT_EQ(sys.nodes["/dev/i2c-4"].slaveCalls, 1);
        EXPECT_EQ(bus->Write(0x50, Bytes{0x00}), 0);
        EXPECT_EQ(sys.nodes["/dev/i2c-4"].slaveCalls, 2);
        const auto& writes = sys.nodes["/dev/i2c-4"].writes;
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0], std::make_pair(uint8_t{0x37}, frame));
        EXPECT_EQ(writes[1].first, 0x50);
    }
    EXPECT_EQ(sys.openFds, 0) << "the node is closed with the bus";
}

TEST(LinuxI2cBus, SystemCallFailuresBecomeErrors) {
    struct Case {
        const char* what;
        void (*fault)(FakeNode&);
        int write;
        int read;  // of 10 bytes
    };
    const Case cases[] = {
        {"address claimed by a kernel driver", [](FakeNode& n) { n.slaveError[0x37] = -EBUSY; }, -EBUSY, -EBUSY},
        {"bus error", [](FakeNode& n) { n.writeError = n.readError = -EIO; }, -EIO, -EIO},
        {"partial write", [](FakeNode& n) { n.writeLimit = 2; }, -EIO, 10},
        {"short read", [](FakeNode& n) { n.readLimit = 4; }, 0, 4},
    };
    for (const Case& c : cases) {
        FakeSysCalls sys;
        c.fault(sys.nodes["/dev/i2c-4"]);
        auto bus = OpenBus(sys);
        Bytes buffer(10);
        EXPECT_EQ(bus->Write(0x37, Bytes{0x51, 0x81, 0x01, 0x00}), c.write) << c.what;
        EXPECT_EQ(bus->Read(0x37, buffer), c.read) << c.what;
    }
}

TEST(LinuxI2cBus, RetriesTheAddressAfterItFailed) {
    FakeSysCalls sys;
    FakeNode& node = sys.nodes["/dev/i2c-4"];
    node.slaveError[0x37] = -EBUSY;
    auto bus = OpenBus(sys);
    Bytes buffer(3);
    EXPECT_EQ(bus->Read(0x37, buffer), -EBUSY);
    node.slaveError.clear();
    EXPECT_EQ(bus->Read(0x37, buffer), 3);
    EXPECT_EQ(node.slaveCalls, 2);
}

TEST(LinuxI2cBus, OpenFailureGivesTheError) {
    FakeSysCalls sys;
    sys.nodes["/dev/i2c-4"].openError = -EACCES;
    int error = 0;
    EXPECT_FALSE(LinuxI2cBus::Open(sys, "/dev/i2c-4", &error));
    EXPECT_EQ(error, -EACCES);
    EXPECT_FALSE(LinuxI2cBus::Open(sys, "/dev/i2c-9", &error));
    EXPECT_EQ(error, -ENOENT);
}
