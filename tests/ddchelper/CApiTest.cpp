// The exported C API of libDDCHelper.so, end to end over a simulation file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DDCHelper.h"
#include "SimulationFile.h"
#include "SimulationState.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives each test a fresh folder and simulation file, and names the file in the environment before
// the library starts. `dir` must stay above `sim`, since members are initialised in order and
// `sim` takes its path from it. A test may end without ever calling Start: TearDown still
// deinitialises, which also succeeds with no session open.
class CApi : public ::testing::Test {
protected:
    TempFolder dir;
    std::string sim = dir.File("sim.ini");

    void SetUp() override { ::setenv("DDCHELPER_SIMULATION", sim.c_str(), 1); }
    void TearDown() override {
        DeinitDDCHelper();
        ::unsetenv("DDCHELPER_SIMULATION");
    }
    // The file is written before the init, so the session finds its displays there. A failed
    // ASSERT leaves just this helper, not the test that called it.
    void Start(const std::string& file) {
        WriteText(sim, file);
        ASSERT_EQ(InitDDCHelper(), DDCHELPER_OK);
    }
    // Enumerates afresh and returns the first display's handle. On failure it records the error
    // and returns 0, which is not a handle the library accepts.
    int32_t First() {
        int32_t handle = 0;
        EXPECT_EQ(EnumGetFirst(&handle), DDCHELPER_OK);
        return handle;
    }
    // Parses the state file that belongs to `sim` again at each call, so a test sees the counts as
    // they stand after its last transfer.
    SimulationState State() const { return ParseSimulationState(ReadText(SimulationStatePath(sim))); }
};

// The message body alone, as the API takes it; source, length and checksum are not part of it. The
// channel is the last byte here and comes back as byte 6 of the reply.
const Bytes Query(uint8_t channel) { return {0x01, 0xFE, 0x0C, 0x00, 0x02, channel}; }

}  // namespace

// SetUp has set the environment variable but nobody has called InitDDCHelper, so the arguments
// play no part. Deinit is the exception: with nothing to end it still reports success.
TEST_F(CApi, EveryCallFailsBeforeInit) {
    int32_t handle = 0;
    uint8_t buffer[256] = {};
    uint8_t length = 10;
    EXPECT_EQ(EnableLog("x", 1), DDCHELPER_ERR_NOT_INITIALISED);
    EXPECT_EQ(SetLibraryOption(0, 3), DDCHELPER_ERR_NOT_INITIALISED);
    EXPECT_EQ(EnumGetFirst(&handle), DDCHELPER_ERR_NOT_INITIALISED);
    EXPECT_EQ(EnumGetNext(&handle), DDCHELPER_ERR_NOT_INITIALISED);
    EXPECT_EQ(ReadEDID(1, buffer), DDCHELPER_ERR_NOT_INITIALISED);
    EXPECT_EQ(DDCCIWrite(1, buffer, 4), DDCHELPER_ERR_NOT_INITIALISED);
    EXPECT_EQ(DDCCIRead(1, buffer, &length), DDCHELPER_ERR_NOT_INITIALISED);
    char where[16];
    EXPECT_EQ(GetDisplayLocation(1, where, sizeof where), DDCHELPER_ERR_NOT_INITIALISED);
    EXPECT_EQ(DeinitDDCHelper(), DDCHELPER_OK);
}

TEST_F(CApi, EnumeratesInFileOrderWithTheirEdids) {
    Start("[Display0]\nMonitorName=Dell U2720\nManufacturer=DEL\n"
          "[Display1]\nMonitorName=Velk VX27\nManufacturer=VLK\nProductCode=1234\nSerialNumber=SN0001\n"
          "[Display2]\nMonitorName=Velk VX24\n");
    int32_t handles[4] = {};
    ASSERT_EQ(EnumGetFirst(&handles[0]), DDCHELPER_OK);
    ASSERT_EQ(EnumGetNext(&handles[1]), DDCHELPER_OK);
    ASSERT_EQ(EnumGetNext(&handles[2]), DDCHELPER_OK);
    EXPECT_EQ(EnumGetNext(&handles[3]), DDCHELPER_ERR_NO_MORE);
    const std::string names[3] = {"Dell U2720", "Velk VX27", "Velk VX24"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(handles[i], 0);
        EXPECT_NE(handles[i], -1);
        uint8_t edid[DDCHELPER_EDID_SIZE];
        ASSERT_EQ(ReadEDID(handles[i], edid), DDCHELPER_OK);
        // The third 18-byte EDID descriptor starts at 54 + 2 * 18 = 90, and its text follows a
        // 5-byte header, hence 95.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(edid) + 95, names[i].size()), names[i]);
    }
    uint8_t edid[DDCHELPER_EDID_SIZE];
    ReadEDID(handles[1], edid);
    // Three letters of five bits each, A being 1, high byte first: V=22, L=12, K=11 give 22 * 1024
    // + 12 * 32 + 11 = 0x598B.
    EXPECT_EQ(edid[8], 0x59);  // VLK
    EXPECT_EQ(edid[9], 0x8B);
    // ProductCode is read as hexadecimal and stored low byte first, so 1234 becomes 34 12.
    EXPECT_EQ(edid[10], 0x34);
    EXPECT_EQ(edid[11], 0x12);
    // The fourth descriptor's text starts at 108 + 5 = 113, and a line feed ends a text shorter
    // than its field.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(edid) + 113, 7), "SN0001\n");
    // 0 and -1 stay free as "no handle" values, which is why the loop above checks that no display
    // gets them.
    EXPECT_EQ(ReadEDID(0, edid), DDCHELPER_ERR_BAD_HANDLE);
    EXPECT_EQ(ReadEDID(-1, edid), DDCHELPER_ERR_BAD_HANDLE);
}

TEST_F(CApi, SensorQueryReplyAndMatrixReachTheDisplay) {
    Start("[Display0]\nMonitorName=Velk VX27\nSensor=1436 1249 677 254\n");
    const int32_t h = First();
    const uint16_t expected[4] = {1436, 1249, 677, 254};
    for (uint8_t ch = 0; ch < 4; ++ch) {
        const Bytes q = Query(ch);
        ASSERT_EQ(DDCCIWrite(h, q.data(), 6), DDCHELPER_OK);
        uint8_t reply[32] = {};
        // Goes in as the room in the buffer and comes back as the length of the frame: seven body
        // bytes plus source, length and checksum make 10.
        uint8_t length = 10;
        ASSERT_EQ(DDCCIRead(h, reply, &length), DDCHELPER_OK);
        EXPECT_EQ(length, 10);
        EXPECT_EQ(reply[0], 0x6E);
        EXPECT_EQ(reply[6], ch);
        // Counts arrive low byte first: 1436 is 0x059C, so byte 7 is 0x9C and byte 8 is 0x05.
        EXPECT_EQ(reply[7] + 256 * reply[8], expected[ch]);
    }

    std::string error;
    // Changes the file under the running session. The next query has to see it, and 40 fits in the
    // low byte, so byte 7 alone shows the new count.
    ASSERT_TRUE(SetSimulatedLight(sim, 0, {40, 50, 60, 70}, &error)) << error;
    const Bytes q = Query(0);
    ASSERT_EQ(DDCCIWrite(h, q.data(), 6), DDCHELPER_OK);
    uint8_t reply[32] = {};
    uint8_t length = 10;
    ASSERT_EQ(DDCCIRead(h, reply, &length), DDCHELPER_OK);
    EXPECT_EQ(reply[7], 40) << "the new light, without a restart";

    // Five bytes of header, then nine 16-bit values, 23 bytes in all. These go high byte first,
    // unlike the counts in a sensor reply, and the state keeps them in the order they were sent.
    const Bytes matrix = {0x03, 0xFE, 0x08, 0x00, 0x05, 0x00, 0x01, 0x00, 0x04, 0x00, 0x07, 0x00,
                          0x02, 0x00, 0x05, 0x00, 0x08, 0x00, 0x03, 0x00, 0x06, 0x00, 0x09};
    ASSERT_EQ(DDCCIWrite(h, matrix.data(), 23), DDCHELPER_OK);
    const Bytes vcp = {0x03, 0x10, 0x00, 0xC8};
    ASSERT_EQ(DDCCIWrite(h, vcp.data(), 4), DDCHELPER_OK);
    const SimDisplayState d = State().displays.at(0);
    EXPECT_EQ(d.matrix, (std::array<uint16_t, 9>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    EXPECT_EQ(d.matrixWrites, 1u);
    EXPECT_EQ(d.vcp.at(0x10), 200);
    // Four channels in the loop and one more query after the light changed.
    EXPECT_EQ(d.sensorQueries, 5u);
}

TEST_F(CApi, BadRepliesAreNeverHandedOver) {
    struct Case {
        const char* key;
        int32_t result;
    };
    // The query itself succeeds in all three cases; the fault shows up in the read, and each kind
    // has an error code of its own.
    for (const Case c : {Case{"BadChecksum=1", DDCHELPER_ERR_CHECKSUM}, Case{"NullReply=1", DDCHELPER_ERR_NAK},
                         Case{"FailReads=1", DDCHELPER_ERR_BUS}}) {
        Start(std::string("[Display0]\nSensor=1 2 3 4\n") + c.key + "\n");
        const int32_t h = First();
        const Bytes q = Query(0);
        ASSERT_EQ(DDCCIWrite(h, q.data(), 6), DDCHELPER_OK) << c.key;
        // A fill pattern shows whether a failed read touched the buffer; `length` must also keep
        // the value it went in with.
        Bytes buffer(32, 0xAA);
        uint8_t length = 10;
        EXPECT_EQ(DDCCIRead(h, buffer.data(), &length), c.result) << c.key;
        EXPECT_EQ(length, 10) << c.key;
        EXPECT_EQ(buffer, Bytes(32, 0xAA)) << c.key;
        // Ends the session inside the loop, so that the next Start opens one on the file with the
        // next fault.
        DeinitDDCHelper();
    }
}

TEST_F(CApi, FailingWritesSilenceAndEveryOtherRead) {
    // One fault per display, so each handle fails in its own way: the first and third refuse the
    // write, the second takes it and fails the first read.
    Start("[Display0]\nFailWrites=1\n[Display1]\nFailEveryOtherRead=1\n[Display2]\nStopAnsweringAfter=0\n");
    int32_t a = First(), b = 0, c = 0;
    ASSERT_EQ(EnumGetNext(&b), DDCHELPER_OK);
    ASSERT_EQ(EnumGetNext(&c), DDCHELPER_OK);
    const Bytes q = Query(3);
    EXPECT_EQ(DDCCIWrite(a, q.data(), 6), DDCHELPER_ERR_BUS);
    EXPECT_EQ(DDCCIWrite(c, q.data(), 6), DDCHELPER_ERR_BUS);
    ASSERT_EQ(DDCCIWrite(b, q.data(), 6), DDCHELPER_OK);
    uint8_t reply[16];
    uint8_t length = 10;
    EXPECT_EQ(DDCCIRead(b, reply, &length), DDCHELPER_ERR_BUS);
    EXPECT_EQ(DDCCIRead(b, reply, &length), DDCHELPER_OK) << "the retry of a read gets the reply";
    // The section has no Sensor line, so this is the simulation's default for channel 3. The reply
    // outlived the failed read without a new query.
    EXPECT_EQ(reply[7] + 256 * reply[8], 900);
}

TEST_F(CApi, LogsCallsUntilDisabled) {
    Start("[Display0]\n");
    const std::string log = dir.File("IIC_Log.txt");
    ASSERT_EQ(EnableLog(log.c_str(), 1), DDCHELPER_OK);
    EXPECT_EQ(SetLibraryOption(0, 3), DDCHELPER_OK);
    const int32_t h = First();
    const Bytes vcp = {0x03, 0x10, 0x00, 0x32};
    DDCCIWrite(h, vcp.data(), 4);
    ASSERT_EQ(EnableLog(log.c_str(), 0), DDCHELPER_OK);
    // The same call again with the log off. Had it been logged, the first and last match of its
    // name below would differ.
    DDCCIWrite(h, vcp.data(), 4);
    const std::string text = ReadText(log);
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08X", static_cast<uint32_t>(h));
    EXPECT_NE(text.find(std::string("DDCCIWrite handle=") + handle + " [03 10 00 32] -> 0"), std::string::npos) << text;
    EXPECT_NE(text.find("SetLibraryOption"), std::string::npos);
    EXPECT_EQ(text.find("DDCCIWrite"), text.rfind("DDCCIWrite")) << "nothing after EnableLog(path, 0)";

    // The folder does not exist, so the log can't be opened, yet the call reports success and
    // transfers go on.
    EXPECT_EQ(EnableLog(dir.File("missing/IIC_Log.txt").c_str(), 1), DDCHELPER_OK);
    EXPECT_EQ(DDCCIWrite(h, vcp.data(), 4), DDCHELPER_OK) << "an unopenable log changes nothing";
}

TEST_F(CApi, DriverCallsWorkWithoutInitAndAreCounted) {
    WriteText(sim, "[Display0]\n");
    EXPECT_EQ(InstallDriver(0, 1), DDCHELPER_OK);
    EXPECT_EQ(UninstallDriver(), DDCHELPER_OK);
    ASSERT_EQ(InitDDCHelper(), DDCHELPER_OK);
    EXPECT_EQ(InstallDriver(0, 1), DDCHELPER_OK);
    const SimulationState state = State();
    // One call before the init and one after it: the count lives in the state file and the init
    // does not reset it.
    EXPECT_EQ(state.installDriverCalls, 2u);
    EXPECT_EQ(state.uninstallDriverCalls, 1u);
}

TEST_F(CApi, DeinitEndsTheSessionAndInitStartsAgain) {
    Start("[Display0]\n");
    const int32_t h = First();
    ASSERT_EQ(DeinitDDCHelper(), DDCHELPER_OK);
    uint8_t edid[DDCHELPER_EDID_SIZE];
    EXPECT_EQ(ReadEDID(h, edid), DDCHELPER_ERR_NOT_INITIALISED);
    ASSERT_EQ(InitDDCHelper(), DDCHELPER_OK);
    // The file is the same, but the new session has not enumerated yet, so the old handle means
    // nothing to it until First() runs below.
    EXPECT_EQ(ReadEDID(h, edid), DDCHELPER_ERR_BAD_HANDLE) << "handles come from an enumeration";
    EXPECT_EQ(ReadEDID(First(), edid), DDCHELPER_OK);
}

TEST_F(CApi, TellsWhereEachDisplayIsConnectedAlsoOnceItMoved) {
    Start("[Display0]\nMonitorName=Velk VX27\nSerialNumber=SN1\n[Display1]\nMonitorName=Velk VX27\nSerialNumber=SN1\n");
    int32_t handles[2] = {};
    ASSERT_EQ(EnumGetFirst(&handles[0]), DDCHELPER_OK);
    ASSERT_EQ(EnumGetNext(&handles[1]), DDCHELPER_OK);
    char where[32];
    // The same EDID twice: two displays, told apart by their sections.
    ASSERT_EQ(GetDisplayLocation(handles[0], where, sizeof where), DDCHELPER_OK);
    EXPECT_STREQ(where, "Display0");
    ASSERT_EQ(GetDisplayLocation(handles[1], where, sizeof where), DDCHELPER_OK);
    EXPECT_STREQ(where, "Display1");

    // Puts the display on another port while the session runs. The next enumeration gives it a new
    // handle, and the old one still tells the place it stood for.
    WriteText(sim, "[Display0]\nMonitorName=Velk VX27\nPort=1\n");
    int32_t moved = 0;
    ASSERT_EQ(EnumGetFirst(&moved), DDCHELPER_OK);
    EXPECT_NE(moved, handles[0]);
    ASSERT_EQ(GetDisplayLocation(moved, where, sizeof where), DDCHELPER_OK);
    EXPECT_STREQ(where, "Display0.port1");
    ASSERT_EQ(GetDisplayLocation(handles[0], where, sizeof where), DDCHELPER_OK) << "where it was";
    EXPECT_STREQ(where, "Display0");

    // Room for four characters and the NUL: a location that is too long is cut and still reported
    // as success.
    char small[5];
    ASSERT_EQ(GetDisplayLocation(moved, small, sizeof small), DDCHELPER_OK);
    EXPECT_STREQ(small, "Disp") << "cut to the room given, NUL included";
    EXPECT_EQ(GetDisplayLocation(12345, where, sizeof where), DDCHELPER_ERR_BAD_HANDLE);
    EXPECT_EQ(GetDisplayLocation(moved, nullptr, 8), DDCHELPER_ERR_ARGUMENT);
    EXPECT_EQ(GetDisplayLocation(moved, where, 0), DDCHELPER_ERR_ARGUMENT);
}
