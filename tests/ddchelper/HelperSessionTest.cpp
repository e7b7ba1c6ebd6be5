// The session over the i2c-dev backend, with the system calls faked: what the
// C API makes of bus faults and of bad replies.
#include "HelperSession.h"

#include <gtest/gtest.h>

#include <sstream>

#include "DDCHelper.h"
#include "DdcFraming.h"
#include "FakeSysCalls.h"
#include "Hex.h"
#include "I2cBackend.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Gives fixed answers in place of the machine's module state and the user's rights, so the tests
// run the same everywhere and RunModprobe starts nothing.
class NoDriver final : public DriverSystem {
public:
    bool ModuleLoaded() override { return true; }
    bool IsRoot() override { return false; }
    int RunModprobe(const std::vector<std::string>&) override { return -1; }
};

// One display on i2c-4 behind a DRM connector of a fake sysfs tree.
struct OneDisplay {
    // The order of these members matters: driver holds on to system, node is built from root, and
    // session, declared after all it works with, is destroyed first, while sys is still there to
    // take its Close calls.
    TempFolder root;
    FakeSysCalls sys;
    NoDriver system;
    DriverLoader driver{system};
    std::string node = (root.Path() / "dev/i2c-4").string();
    std::unique_ptr<HelperSession> session;
    int32_t handle = 0;

    OneDisplay() {
        fs::create_directories(root.Path() / "sys/class/drm/card0-DP-1");
        fs::create_directories(root.Path() / "sys/devices/i2c-4");
        fs::create_symlink(root.Path() / "sys/devices/i2c-4", root.Path() / "sys/class/drm/card0-DP-1/ddc");
        fs::create_directories(root.Path() / "dev");
        // The empty file is what a scan finds in dev; the calls on it go to the fake. Both need
        // the very same path string, since FakeSysCalls::Open answers -ENOENT for a path it has no
        // FakeNode for.
        WriteText(node, "");
        // The lookup alone creates the node: by default it opens, accepts each address and reads
        // as 0xFF until a test sets a reply or a fault.
        sys.nodes[node];
        DiscoveryRoots roots{(root.Path() / "sys").string(), (root.Path() / "dev").string()};
        session = std::make_unique<HelperSession>(std::make_unique<I2cBackend>(roots, sys, driver));
        EXPECT_EQ(session->EnumGetFirst(&handle), DDCHELPER_OK);
    }
    FakeNode& Node() { return sys.nodes[node]; }
};

// A reply of 10 bytes: 0x6E, then 0x87 for 0x80 plus seven data bytes, the data, and the checksum.
// The checksum starts from 0x50 and not from a byte of the frame; XORed with the nine bytes it
// gives 0xD0.
Bytes SensorReply() {
    Bytes frame = {0x6E, 0x87, 0x02, 0x00, 0xFE, 0x0C, 0x00, 0x9C, 0x05};
    frame.push_back(ddcci::XorChecksum(0x50, frame));
    return frame;
}

}  // namespace

TEST(HelperSession, WritesFramedMessagesToTheDdcCiAddress) {
    OneDisplay d;
    const Bytes query = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    ASSERT_EQ(d.session->Write(d.handle, query.data(), 6), DDCHELPER_OK);
    ASSERT_EQ(d.Node().writes.size(), 1u);
    EXPECT_EQ(d.Node().writes[0].first, 0x37);
    // Compared with the encoder's own result, so this shows that the session frames the message
    // and sends it whole in one write, not that the encoding is right.
    EXPECT_EQ(d.Node().writes[0].second, ddcci::EncodeHostMessage(query));
    EXPECT_EQ(d.session->Write(d.handle, query.data(), 0), DDCHELPER_ERR_ARGUMENT);
    EXPECT_EQ(d.session->Write(d.handle, nullptr, 6), DDCHELPER_ERR_ARGUMENT);
    // Only one display was enumerated, so the next number belongs to no handle.
    EXPECT_EQ(d.session->Write(d.handle + 1, query.data(), 6), DDCHELPER_ERR_BAD_HANDLE);
}

TEST(HelperSession, DeliversTheReplyFrameUpToTheCallersLength) {
    OneDisplay d;
    d.Node().replies[0x37] = SensorReply();
    // 0xAA occurs neither in the reply nor in the fake's 0xFF filling, so a byte written too far
    // shows.
    Bytes buffer(32, 0xAA);
    uint8_t length = 10;
    ASSERT_EQ(d.session->Read(d.handle, buffer.data(), &length), DDCHELPER_OK);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10), SensorReply());
    EXPECT_EQ(buffer[10], 0xAA) << "nothing past the frame";

    // length is the caller's room on the way in and the bytes delivered on the way out. Too little
    // room is no error: the first 4 of 10 bytes arrive and the call succeeds.
    length = 4;
    buffer.assign(32, 0xAA);
    ASSERT_EQ(d.session->Read(d.handle, buffer.data(), &length), DDCHELPER_OK);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(buffer[4], 0xAA);
}

TEST(HelperSession, BadRepliesAndBusFaultsNeverReachTheBuffer) {
    struct Case {
        const char* what;
        void (*fault)(FakeNode&);
        int32_t result;
    };
    // The faults differ in what is left to check. XOR with 0x80 turns the checksum 0xD0 into 0x50;
    // 0x07 still counts seven bytes but lacks the top bit; an emptied reply reads as 0xFF
    // throughout, so the frame does not even start with 0x6E.
    const Case cases[] = {
        {"EIO on read", [](FakeNode& n) { n.readError = -EIO; }, DDCHELPER_ERR_BUS},
        {"short read cuts the frame",
         [](FakeNode& n) {
             // Refusing I2C_RDWR sends the session to plain read, the one path where the fake
             // applies readLimit. Six bytes then arrive of a frame that announces ten.
             n.rdwrError = -EOPNOTSUPP;
             n.readLimit = 6;
         },
         DDCHELPER_ERR_LENGTH},
        {"bad checksum", [](FakeNode& n) { n.replies[0x37].back() ^= 0x80; }, DDCHELPER_ERR_CHECKSUM},
        {"length byte without 0x80", [](FakeNode& n) { n.replies[0x37][1] = 0x07; }, DDCHELPER_ERR_LENGTH},
        {"null message",
         [](FakeNode& n) {
             // A well-formed frame with no data: 0x80 is a length of zero, and 0xBE is 0x50 ^ 0x6E
             // ^ 0x80. It has to pass the checksum to be told apart as a refusal.
             n.replies[0x37] = {0x6E, 0x80, 0xBE};
         },
         DDCHELPER_ERR_NAK},
        {"nobody answers", [](FakeNode& n) { n.replies[0x37].clear(); }, DDCHELPER_ERR_REPLY},
    };
    for (const Case& c : cases) {
        OneDisplay d;
        // The good reply goes in before the fault, because some faults alter single bytes of it
        // and need them to exist.
        d.Node().replies[0x37] = SensorReply();
        c.fault(d.Node());
        Bytes buffer(32, 0xAA);
        uint8_t length = 10;
        EXPECT_EQ(d.session->Read(d.handle, buffer.data(), &length), c.result) << c.what;
        EXPECT_EQ(length, 10) << c.what;
        EXPECT_EQ(buffer, Bytes(32, 0xAA)) << c.what;
    }
}

TEST(HelperSession, ReadsWhatTheLongestReplyNeeds) {
    OneDisplay d;
    d.Node().replies[0x37] = SensorReply();
    Bytes buffer(32);
    uint8_t length = 32;
    ASSERT_EQ(d.session->Read(d.handle, buffer.data(), &length), DDCHELPER_OK);
    EXPECT_EQ(length, 10);
    // Not the caller's room, and not a whole DDC/CI maximum: the Get VCP
    // reply's 11 bytes.
    EXPECT_EQ(d.Node().readSizes, (std::vector<uint16_t>{11}));
}

TEST(HelperSession, AddressHeldByAKernelDriverIsStillReached) {
    OneDisplay d;
    // The fake checks this claim only in SetSlaveAddress, as the kernel does for I2C_SLAVE;
    // Transfer and ForceSlaveAddress get through. The test leaves open which of them the session
    // takes.
    d.Node().slaveError[0x37] = -EBUSY;
    d.Node().replies[0x37] = SensorReply();
    const Bytes query = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    EXPECT_EQ(d.session->Write(d.handle, query.data(), 6), DDCHELPER_OK);
    Bytes buffer(10);
    uint8_t length = 10;
    EXPECT_EQ(d.session->Read(d.handle, buffer.data(), &length), DDCHELPER_OK);
    EXPECT_EQ(buffer, SensorReply());
}

TEST(HelperSession, VanishedBusIsGoneAndOpenedAfresh) {
    OneDisplay d;
    const Bytes vcp = {0x03, 0x10, 0x00, 0xC8};
    ASSERT_EQ(d.session->Write(d.handle, vcp.data(), 4), DDCHELPER_OK);
    EXPECT_EQ(d.sys.openFds, 1);
    d.Node().nodeGone = 1;  // the adapter went away under the open node
    EXPECT_EQ(d.session->Write(d.handle, vcp.data(), 4), DDCHELPER_ERR_GONE);
    EXPECT_EQ(d.sys.openFds, 0) << "the dead node is closed";
    // Now the open itself fails. The handle is still known, so the answer is GONE and not
    // BAD_HANDLE.
    d.Node().openError = -ENODEV;
    Bytes buffer(10);
    uint8_t length = 10;
    EXPECT_EQ(d.session->Read(d.handle, buffer.data(), &length), DDCHELPER_ERR_GONE) << "a node that no longer opens";
    // The same handle works again without a new scan. The fake never gives out a descriptor number
    // twice, so using the closed one would throw in NodeOf.
    d.Node().openError = 0;
    d.Node().nodeGone = 0;
    EXPECT_EQ(d.session->Write(d.handle, vcp.data(), 4), DDCHELPER_OK) << "back once it opens again";
}

TEST(HelperSession, WriteFaultsAreBusErrors) {
    // The plus turns each lambda into a plain function pointer; without it the list would hold
    // three different types and not compile.
    for (auto fault : {+[](FakeNode& n) { n.writeError = -EIO; },
                       +[](FakeNode& n) {
                           // With I2C_RDWR refused the frame goes out by plain write, which takes
                           // only 3 bytes of it. The last case, -ENXIO, must not lead there: plain
                           // write has no fault set and would succeed.
                           n.rdwrError = -EOPNOTSUPP;
                           n.writeLimit = 3;
                       },
                       +[](FakeNode& n) { n.rdwrError = -ENXIO; }}) {
        OneDisplay d;
        fault(d.Node());
        const Bytes vcp = {0x03, 0x10, 0x00, 0xC8};
        EXPECT_EQ(d.session->Write(d.handle, vcp.data(), 4), DDCHELPER_ERR_BUS);
    }
}

TEST(HelperSession, NodeThatCannotBeOpenedFailsTheCall) {
    OneDisplay d;
    // Set after the enumeration, which found the display by its connector without opening the
    // node, so ReadEdid is the first to open it.
    d.Node().openError = -EACCES;
    uint8_t edid[256];
    EXPECT_EQ(d.session->ReadEdid(d.handle, edid), DDCHELPER_ERR_GONE);
}

TEST(HelperSession, EnumerationKeepsHandlesAndEnds) {
    OneDisplay d;
    EXPECT_NE(d.handle, 0);
    EXPECT_NE(d.handle, -1);
    int32_t next = 0;
    EXPECT_EQ(d.session->EnumGetNext(&next), DDCHELPER_ERR_NO_MORE);
    int32_t again = 0;
    ASSERT_EQ(d.session->EnumGetFirst(&again), DDCHELPER_OK);
    EXPECT_EQ(again, d.handle) << "a display keeps its handle across scans";

    // Only the file in dev goes; the connector and the fake's node stay. The scan that misses the
    // display also retires its handle, hence BAD_HANDLE below where a vanished bus without a scan
    // gives GONE.
    fs::remove(d.node);  // unplugged
    EXPECT_EQ(d.session->EnumGetFirst(&again), DDCHELPER_ERR_NO_MORE);
    uint8_t edid[256];
    EXPECT_EQ(d.session->ReadEdid(d.handle, edid), DDCHELPER_ERR_BAD_HANDLE);
}

TEST(HelperSession, RemembersOptions) {
    OneDisplay d;
    EXPECT_FALSE(d.session->LibraryOption(0));
    EXPECT_EQ(d.session->SetLibraryOption(0, 3), DDCHELPER_OK);
    EXPECT_EQ(d.session->SetLibraryOption(77, -5), DDCHELPER_OK);
    EXPECT_EQ(d.session->LibraryOption(0), 3);
    EXPECT_EQ(d.session->LibraryOption(77), -5);
}

// The log's lines for a few calls, a failed read among them: its line and
// those before it are in the file at once, the rest at the end.
TEST(HelperSession, LogsEachCallInOneLineAndAFailureAtOnce) {
    OneDisplay d;
    const std::string log = (d.root.Path() / "IIC_Log.txt").string();
    ASSERT_EQ(d.session->EnableLog(log.c_str(), 1), DDCHELPER_OK);
    // OneDisplay enumerated before the log was on, so the display is enumerated again to get its
    // line.
    ASSERT_EQ(d.session->EnumGetFirst(&d.handle), DDCHELPER_OK);
    int32_t none = 0;
    EXPECT_EQ(d.session->EnumGetNext(&none), DDCHELPER_ERR_NO_MORE);
    const Bytes query = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    ASSERT_EQ(d.session->Write(d.handle, query.data(), 6), DDCHELPER_OK);
    d.Node().replies[0x37] = SensorReply();
    uint8_t buffer[16];
    uint8_t length = 10;
    ASSERT_EQ(d.session->Read(d.handle, buffer, &length), DDCHELPER_OK);
    Bytes bad = SensorReply();
    bad.back() ^= 0x80;
    d.Node().replies[0x37] = bad;
    length = 10;
    ASSERT_EQ(d.session->Read(d.handle, buffer, &length), DDCHELPER_ERR_CHECKSUM);

    // A failed read logs all 11 bytes taken from the bus, a good one only the 10 of its frame.
    bad.push_back(0xFF);  // the 11th byte read, past the frame
    const std::string h = "handle=0x4C540001 ";
    const std::vector<std::string> expected = {
        "EnableLog handle=- [" + log + "] -> 0 (ok)",
        "EnumGetFirst " + h + "[" + d.node + "] -> 0 (ok)",
        "EnumGetNext handle=- -> 0x1008 (no more displays)",
        "DDCCIWrite " + h + "[01 FE 0C 00 02 00] -> 0 (ok)",
        "DDCCIRead " + h + "[" + ltk::HexBytes(SensorReply()) + "] -> 0 (ok)",
        "DDCCIRead " + h + "[" + ltk::HexBytes(bad) + "] -> 0x1005 (bad reply checksum)",
    };
    const auto texts = [&] {
        std::vector<std::string> lines;
        std::istringstream text(ReadText(log));
        // Drops the time, which differs in each run: "YYYY-MM-DD HH:MM:SS.mmm" is 23 characters,
        // and a space follows.
        for (std::string line; std::getline(text, line);) lines.push_back(line.substr(24));
        return lines;
    };
    EXPECT_EQ(texts(), expected);
    ASSERT_EQ(d.session->Write(d.handle, query.data(), 6), DDCHELPER_OK);
    d.session.reset();  // the end of the session writes the last line
    EXPECT_EQ(texts().back(), "DDCCIWrite " + h + "[01 FE 0C 00 02 00] -> 0 (ok)");
}
