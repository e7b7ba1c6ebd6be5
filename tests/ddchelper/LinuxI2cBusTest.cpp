#include "LinuxI2cBus.h"

#include <gtest/gtest.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include "FakeSysCalls.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A value-returning function cannot use ASSERT_TRUE, so a failed open is recorded here and the
// caller gets the null pointer. The bus closes its node through `sys`, so `sys` has to be declared
// before the bus and outlive it.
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
    // This error answers I2C_SLAVE. The message path must not notice it, because I2C_RDWR carries
    // the address itself.
    node.slaveError[0x37] = -EBUSY;  // the ddcci driver is bound to the address
    {
        // The inner scope destroys the bus before openFds is checked below.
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
        // Two writes and one read make three calls. Joining a write and a read into one transfer
        // would lower the count.
        EXPECT_EQ(node.rdwrCalls, 3);
        EXPECT_EQ(node.slaveCalls + node.forceCalls, 0) << "no claim on the address is made";
    }
    EXPECT_EQ(sys.openFds, 0) << "the node is closed with the bus";
}

TEST(LinuxI2cBus, WithoutRdwrSelectsTheAddressOnlyWhenItChangesAndForcesABusyOne) {
    // Both answers of an adapter without plain I2C messages: the i2c core's
    // (EOPNOTSUPP) and that of drivers without the ioctl at all (ENOTTY).
    for (const int refusal : {-EOPNOTSUPP, -ENOTTY}) {
        // Names the errno of the current round in any failure message.
        SCOPED_TRACE(refusal);
        FakeSysCalls sys;
        FakeNode& node = sys.nodes["/dev/i2c-4"];
        node.rdwrError = refusal;
        node.replies[0x37] = {0x6E, 0x80, 0xBE};
        node.slaveError[0x37] = -EBUSY;
        auto bus = OpenBus(sys);
        Bytes reply(3);
        EXPECT_EQ(bus->Write(0x37, Bytes{0x51, 0x81, 0x01, 0x00}), 0);
        EXPECT_EQ(bus->Read(0x37, reply), 3);
        EXPECT_EQ(reply, (Bytes{0x6E, 0x80, 0xBE}));
        ASSERT_EQ(node.writes.size(), 1u);
        EXPECT_EQ(node.writes[0], std::make_pair(uint8_t{0x37}, Bytes{0x51, 0x81, 0x01, 0x00}));
        // The write met the refusal and fell back; the read that followed went straight to file
        // I/O.
        EXPECT_EQ(node.rdwrCalls, 1) << "I2C_RDWR is not tried again once the adapter refused it";
        // Write and read share one selection of 0x37. It took two ioctls: I2C_SLAVE, answered with
        // EBUSY, then the forced one.
        EXPECT_EQ(node.slaveCalls, 1);
        EXPECT_EQ(node.forceCalls, 1) << "EBUSY on I2C_SLAVE falls back to I2C_SLAVE_FORCE";
        EXPECT_EQ(bus->Write(0x50, Bytes{0x00}), 0);
        // 0x50 differs from the selected 0x37, so I2C_SLAVE is issued again. slaveError has no
        // entry for 0x50, hence no force.
        EXPECT_EQ(node.slaveCalls, 2);
        EXPECT_EQ(node.forceCalls, 1) << "a free address needs no force";
    }
}

namespace {

// A stand-in for the kernel's i2c-dev ioctls: it records each request as the
// kernel receives it and answers reads from `reply`.
struct KernelRequest {
    unsigned long request = 0;
    unsigned long address = 0;      // I2C_SLAVE, I2C_SLAVE_FORCE
    // These are shallow copies: `buf` still points into the caller's buffer, which may be gone
    // when the test looks. The bytes to compare are therefore copied into `written`.
    std::vector<i2c_msg> messages;  // I2C_RDWR
    std::vector<Bytes> written;     // the bytes of each message not flagged I2C_M_RD
};
// The errno values are positive here, as the kernel interface has them, while FakeNode takes
// negative ones. Zero means success.
struct StandInKernel {
    std::vector<KernelRequest> requests;
    Bytes reply;
    int rdwrErrno = 0;  // errno of every I2C_RDWR
    int slaveErrno = 0;
};
// Global because StandInIoctl is handed over as a plain function pointer and cannot carry state. A
// test must reset it before use, or it sees the requests and errors of the one before.
StandInKernel kernel;

// Keeps the ioctl convention of -1 with the reason in errno. A request is recorded before its
// result is chosen, so refused requests count too.
int StandInIoctl(int, unsigned long request, unsigned long argument) {
    KernelRequest seen;
    seen.request = request;
    if (request == I2C_RDWR) {
        // For I2C_RDWR the argument is a pointer to the message list; for the address requests it
        // is the address itself.
        const auto* transfer = reinterpret_cast<const i2c_rdwr_ioctl_data*>(argument);
        for (uint32_t i = 0; i < transfer->nmsgs; ++i) {
            const i2c_msg& message = transfer->msgs[i];
            seen.messages.push_back(message);
            // A read is filled from `reply` and padded with 0xFF: with 3 reply bytes and a length
            // of 5, the last two are 0xFF.
            if (message.flags & I2C_M_RD)
                for (uint16_t at = 0; at < message.len; ++at)
                    message.buf[at] = at < kernel.reply.size() ? kernel.reply[at] : 0xFF;
            else
                seen.written.emplace_back(message.buf, message.buf + message.len);
        }
    } else {
        seen.address = argument;
    }
    kernel.requests.push_back(seen);
    // I2C_SLAVE_FORCE matches neither test and so succeeds, which lets the fallback finish even
    // when slaveErrno is set.
    const int error = request == I2C_RDWR ? kernel.rdwrErrno : request == I2C_SLAVE ? kernel.slaveErrno : 0;
    if (error == 0) return 0;
    errno = error;
    return -1;
}

}  // namespace

TEST(LinuxI2cBus, TheKernelGetsOneMessageAddressedToTheDisplayWithReadsFlaggedAsReads) {
    kernel = {};
    kernel.reply = {0x6E, 0x80, 0xBE};
    const std::unique_ptr<SysCalls> sys = SystemCallsThrough(&StandInIoctl);
    int error = 0;
    // Any node that opens read-write: the stand-in answers every ioctl.
    auto bus = LinuxI2cBus::Open(*sys, "/dev/null", &error);
    ASSERT_TRUE(bus) << error;
    const Bytes frame = {0x51, 0x82, 0x01, 0x10, 0xAC};
    EXPECT_EQ(bus->Write(0x37, frame), 0);
    Bytes reply(3);
    EXPECT_EQ(bus->Read(0x37, reply), 3);
    EXPECT_EQ(reply, kernel.reply);

    ASSERT_EQ(kernel.requests.size(), 2u);
    for (const KernelRequest& seen : kernel.requests) {
        EXPECT_EQ(seen.request, static_cast<unsigned long>(I2C_RDWR));
        // Guards the index below, and shows that the write and the read went out as separate
        // transfers.
        ASSERT_EQ(seen.messages.size(), 1u);
        EXPECT_EQ(seen.messages[0].addr, 0x37);
    }
    EXPECT_EQ(kernel.requests[0].messages[0].flags, 0) << "a write is a plain message";
    EXPECT_EQ(kernel.requests[0].messages[0].len, frame.size());
    EXPECT_EQ(kernel.requests[0].written, std::vector<Bytes>{frame});
    EXPECT_EQ(kernel.requests[1].messages[0].flags, I2C_M_RD) << "a read carries I2C_M_RD and nothing else";
    // The length is that of the caller's reply buffer.
    EXPECT_EQ(kernel.requests[1].messages[0].len, 3);
}

TEST(LinuxI2cBus, AnAdapterAnsweringEnottyToRdwrIsDrivenBySlaveAddressAndPlainWrites) {
    kernel = {};
    kernel.rdwrErrno = ENOTTY;
    kernel.slaveErrno = EBUSY;  // a driver holds 0x37
    const std::unique_ptr<SysCalls> sys = SystemCallsThrough(&StandInIoctl);
    int error = 0;
    auto bus = LinuxI2cBus::Open(*sys, "/dev/null", &error);
    ASSERT_TRUE(bus) << error;
    // /dev/null takes the whole write: the fallback reached write().
    EXPECT_EQ(bus->Write(0x37, Bytes{0x51, 0x81, 0x01, 0x00}), 0);
    // One Write made all three requests: the refused I2C_RDWR, I2C_SLAVE answered with EBUSY, and
    // the forced selection.
    ASSERT_EQ(kernel.requests.size(), 3u);
    EXPECT_EQ(kernel.requests[0].request, static_cast<unsigned long>(I2C_RDWR));
    EXPECT_EQ(kernel.requests[1].request, static_cast<unsigned long>(I2C_SLAVE));
    EXPECT_EQ(kernel.requests[1].address, 0x37u);
    EXPECT_EQ(kernel.requests[2].request, static_cast<unsigned long>(I2C_SLAVE_FORCE));
    EXPECT_EQ(kernel.requests[2].address, 0x37u);
    // The repeated write issues no ioctl at all, since both the refusal and the address are
    // remembered.
    EXPECT_EQ(bus->Write(0x37, Bytes{0x51, 0x81, 0x01, 0x00}), 0);
    EXPECT_EQ(kernel.requests.size(), 3u) << "neither I2C_RDWR nor the address is asked again";
}

TEST(LinuxI2cBus, SystemCallFailuresBecomeErrors) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*fault)(FakeNode&);
        int write;
        int read;  // of 10 bytes
    };
    // ENXIO from I2C_RDWR is passed on, unlike the two refusals that start the fallback. The
    // address and length faults need WithoutRdwr to be reached. A limit of 2 cuts the 4-byte write
    // short, which is an error, while a read cut to 4 of 10 bytes returns 4.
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
        // Indexing creates the node, so the fault is in place before the bus opens.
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
    // From here 0x37 can be selected. A bus that had remembered the failed address as selected
    // would skip I2C_SLAVE and leave slaveCalls at 1.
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
    // This node was never added to the fake, so the open gives ENOENT, which must replace the
    // EACCES left in `error`.
    EXPECT_FALSE(LinuxI2cBus::Open(sys, "/dev/i2c-9", &error));
    EXPECT_EQ(error, -ENOENT);
}
