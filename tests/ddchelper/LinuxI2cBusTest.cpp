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

// An adapter that cannot carry plain I2C messages: the bus falls back to
// read()/write() after selecting the address.
void WithoutRdwr(FakeNode& n) { n.rdwrError = -EOPNOTSUPP; }

}  // namespace

TEST(LinuxI2cBus, EachTransferIsOneAddressedMessage) {
    FakeSysCalls sys;
    FakeNode& node = sys.nodes["/dev/i2c-4"];
    node.replies[0x37] = {0x6E, 0x80, 0xBE};
    node.slaveError[0x37] = -EBUSY;  // the ddcci driver is bound to the address
    {
        auto bus = OpenBus(sys);
        const Bytes frame = {0x51, 0x82, 0x01, 0x10, 0xAC};
        EXPECT_EQ(bus->Write(0x37, frame), 0);
        Bytes reply(3);
        EXPECT_EQ(bus->Read(0x37, reply), 3);
        EXPECT_EQ(reply, (Bytes{0x6E, 0x80, 0xBE}));
        EXPECT_EQ(bus->Write(0x50, Bytes{0x00}), 0);
        ASSERT_EQ(node.writes.size(), 2u);
        EXPECT_EQ(node.writes[0], std::make_pair(uint8_t{0x37}, frame));
        EXPECT_EQ(node.writes[1].first, 0x50);
        EXPECT_EQ(node.rdwrCalls, 3);
        EXPECT_EQ(node.slaveCalls + node.forceCalls, 0) << "no claim on the address is made";
    }
    EXPECT_EQ(sys.openFds, 0) << "the node is closed with the bus";
}

TEST(LinuxI2cBus, WithoutRdwrSelectsTheAddressOnlyWhenItChangesAndForcesABusyOne) {
    FakeSysCalls sys;
    FakeNode& node = sys.nodes["/dev/i2c-4"];
    WithoutRdwr(node);
    node.replies[0x37] = {0x6E, 0x80, 0xBE};
    node.slaveError[0x37] = -EBUSY;
    auto bus = OpenBus(sys);
    Bytes reply(3);
    EXPECT_EQ(bus->Write(0x37, Bytes{0x51, 0x81, 0x01, 0x00}), 0);
    EXPECT_EQ(bus->Read(0x37, reply), 3);
    EXPECT_EQ(reply, (Bytes{0x6E, 0x80, 0xBE}));
    EXPECT_EQ(node.rdwrCalls, 1) << "I2C_RDWR is not tried again once the adapter refused it";
    EXPECT_EQ(node.slaveCalls, 1);
    EXPECT_EQ(node.forceCalls, 1) << "EBUSY on I2C_SLAVE falls back to I2C_SLAVE_FORCE";
    EXPECT_EQ(bus->Write(0x50, Bytes{0x00}), 0);
    EXPECT_EQ(node.slaveCalls, 2);
    EXPECT_EQ(node.forceCalls, 1) << "a free address needs no force";
}

TEST(LinuxI2cBus, SystemCallFailuresBecomeErrors) {
    struct Case {
        const char* what;
        void (*fault)(FakeNode&);
        int write;
        int read;  // of 10 bytes
    };
    const Case cases[] = {
        {"bus error", [](FakeNode& n) { n.writeError = n.readError = -EIO; }, -EIO, -EIO},
        {"nobody acknowledges", [](FakeNode& n) { n.rdwrError = -ENXIO; }, -ENXIO, -ENXIO},
        {"adapter gone", [](FakeNode& n) { n.nodeGone = 1; }, -ENODEV, -ENODEV},
        {"bus error, file I/O",
         [](FakeNode& n) {
             WithoutRdwr(n);
             n.writeError = n.readError = -EIO;
         },
         -EIO, -EIO},
        {"address refused, file I/O",
         [](FakeNode& n) {
             WithoutRdwr(n);
             n.slaveError[0x37] = -EINVAL;
         },
         -EINVAL, -EINVAL},
        {"partial write, file I/O",
         [](FakeNode& n) {
             WithoutRdwr(n);
             n.writeLimit = 2;
         },
         -EIO, 10},
        {"short read, file I/O",
         [](FakeNode& n) {
             WithoutRdwr(n);
             n.readLimit = 4;
         },
         0, 4},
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
    WithoutRdwr(node);
    node.slaveError[0x37] = -EINVAL;
    auto bus = OpenBus(sys);
    Bytes buffer(3);
    EXPECT_EQ(bus->Read(0x37, buffer), -EINVAL);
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
