/*
 * Talks to a SimulatedDisplay the way a bus master does: framed DDC/CI messages go to 0x37, and
 * EDID reads go to 0x50. A write is decoded and recorded in a SimDisplayState supplied by the
 * caller, and a later read fetches the reply to the last query that got through. Faults come from
 * SimDisplayConfig, given at construction or changed with Reconfigure. The tests compare the bus
 * results with the state's counters, which leave out writes the display refused.
 */
#include "SimulatedDisplay.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "DdcFraming.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A host on the display's bus: frames bodies and reads raw replies.
struct Host {
    SimulatedDisplay display;
    // The display's memory is kept outside it and passed to Write, so a test can inspect what a
    // message changed.
    SimDisplayState memory;

    explicit Host(const SimDisplayConfig& config) : display(config) {}
    // Gives the bus result, 0 or a negative errno. Zero does not mean the message was understood:
    // a garbled frame also gives 0.
    int Send(const Bytes& body) { return display.Write(0x37, ddcci::EncodeHostMessage(body), memory); }
    int Read(Bytes& raw) {
        // Cleared each time so that no bytes of an earlier reply remain. Twelve bytes hold the
        // longest reply used here, the 11-byte VCP answer.
        raw.assign(12, 0);
        return display.Read(0x37, raw);
    }
    // For reads expected to succeed. A failed read is recorded, but the buffer is still returned.
    Bytes Reply() {
        Bytes raw;
        EXPECT_EQ(Read(raw), 12);
        return raw;
    }
};

SimDisplayConfig Config(SensorCounts sensor = {1436, 1249, 677, 254}) {
    SimDisplayConfig c;
    c.sensor = sensor;
    return c;
}

}  // namespace

TEST(SimulatedDisplay, AnswersSensorQueriesWithTheCountInBytesSevenAndEight) {
    // 0x1234 would expose swapped bytes; 0 and 0xFFFF are the ends of the 16-bit range.
    Host host(Config({0x1234, 1, 0, 0xFFFF}));
    const uint16_t expected[4] = {0x1234, 1, 0, 0xFFFF};
    for (uint8_t ch = 0; ch < 4; ++ch) {
        ASSERT_EQ(host.Send({0x01, 0xFE, 0x0C, 0x00, 0x02, ch}), 0);
        const Bytes raw = host.Reply();
        Bytes frame(raw.begin(), raw.begin() + 9);
        // Rebuilds the checksum from the first nine bytes with the seed 0x50, so the comparison
        // below also checks the tenth byte of the reply.
        frame.push_back(ddcci::XorChecksum(0x50, frame));
        EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 10), frame);
        EXPECT_EQ(frame[0], 0x6E);
        // The low seven bits give the body length: 7 bytes, frame bytes 2 to 8.
        EXPECT_EQ(frame[1], 0x87);
        EXPECT_EQ(Bytes(frame.begin() + 2, frame.begin() + 7), (Bytes{0x02, 0x00, 0xFE, 0x0C, ch}));
        // The low byte comes first: 0x1234 arrives as 0x34 in byte 7 and 0x12 in byte 8.
        EXPECT_EQ(frame[7] | frame[8] << 8, expected[ch]) << "channel " << int(ch);
    }
    EXPECT_EQ(host.memory.sensorQueries, 4u);
    EXPECT_EQ(host.memory.messages, 4u);

    ASSERT_EQ(host.Send({0x01, 0xFE, 0x0C, 0x00, 0x02, 0x04}), 0);
    // Byte 3 is the result code, which was 0x00 for the four known channels.
    EXPECT_EQ(host.Reply()[3], 0x01) << "an unknown channel is answered as unsupported";
}

TEST(SimulatedDisplay, KeepsMatrixAndVcpValues) {
    Host host(Config());
    // Five bytes of prefix, then nine 16-bit values with the high byte first, the reverse of the
    // sensor counts: 0x04 0x00 is 1024. That makes 23 bytes in all.
    const Bytes matrix = {0x03, 0xFE, 0x08, 0x00, 0x05, 0x04, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00,
                          0x03, 0x04, 0x00, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0xFF, 0xFF};
    ASSERT_EQ(host.Send(matrix), 0);
    ASSERT_EQ(host.Send({0x03, 0x10, 0x00, 0xC8}), 0);
    ASSERT_TRUE(host.memory.matrix);
    EXPECT_EQ(*host.memory.matrix, (std::array<uint16_t, 9>{1024, 1, 2, 3, 1024, 5, 6, 7, 0xFFFF}));
    EXPECT_EQ(host.memory.matrixWrites, 1u);
    EXPECT_EQ(host.memory.vcp.at(0x10), 200);
    // Holds the body of the latest message as hex text, without the framing bytes.
    EXPECT_EQ(host.memory.lastMessage, "03 10 00 C8");

    ASSERT_EQ(host.Send({0x01, 0x10}), 0);
    const Bytes reply = host.Reply();
    // A body of 8 bytes this time. The last two pairs, high byte first, are the maximum, 0x00FF,
    // and the current value, 0x00C8, which is the 200 set above.
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 10),
              (Bytes{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0xFF, 0x00, 0xC8}));

    ASSERT_EQ(host.Send({0x03, 0xFE, 0x08, 0x00, 0x05, 0x04}), 0);  // a cut-off matrix is not taken
    EXPECT_EQ(host.memory.matrixWrites, 1u);
    // The cut-off matrix still counts as a message: two sets, one query and this one.
    EXPECT_EQ(host.memory.messages, 4u);
}

TEST(SimulatedDisplay, DropsGarbledMessagesAndAnswersNothingWithoutAQuery) {
    Host host(Config());
    Bytes frame = ddcci::EncodeHostMessage(Bytes{0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00});
    // The last byte is the checksum, so one flipped bit there spoils the frame and leaves the body
    // intact.
    frame.back() ^= 0x01;
    EXPECT_EQ(host.display.Write(0x37, frame, host.memory), 0);
    EXPECT_EQ(host.memory.messages, 0u);
    const Bytes reply = host.Reply();
    // The null message: length byte 0x80 means an empty body, and the checksum is 0x50 ^ 0x6E ^
    // 0x80 = 0xBE.
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 3), (Bytes{0x6E, 0x80, 0xBE}));
}

TEST(SimulatedDisplay, ServesItsEdidAtFifty) {
    SimDisplayConfig config = Config();
    // Each byte holds its own offset, so the bytes read back show where the read began.
    for (size_t i = 0; i < config.edid.size(); ++i) config.edid[i] = static_cast<uint8_t>(i);
    config.failReads = config.failWrites = true;  // DDC/CI faults leave the EDID alone
    config.stopAnsweringAfter = 0;
    SimulatedDisplay display(config);
    SimDisplayState memory;
    // A one-byte write sets the offset. From 0x80 the read gets 128 bytes, ending with 0xFF, and
    // the remaining two are zero though the result is still 130.
    ASSERT_EQ(display.Write(0x50, Bytes{0x80}, memory), 0);
    Bytes raw(130);
    ASSERT_EQ(display.Read(0x50, raw), 130);
    EXPECT_EQ(raw[0], 0x80);
    EXPECT_EQ(raw[127], 0xFF);
    EXPECT_EQ(raw[128], 0) << "nothing past 256 bytes";
    // Neither the DDC/CI nor the EDID address, so nobody acknowledges.
    EXPECT_EQ(display.Write(0x3A, Bytes{0x00}, memory), -ENXIO);
}

TEST(SimulatedDisplay, FaultKeys) {
    const Bytes query = {0x01, 0xFE, 0x0C, 0x00, 0x02, 0x00};
    struct Case {
        const char* what;
        void (*set)(SimDisplayConfig&);
        std::vector<int> writes;    // result of each of three query writes
        std::vector<int> reads;     // result of the read after each
        // Not looked at in rows where all three reads fail.
        ddcci::ReplyStatus status;  // of the replies that were read
    };
    // With FailWrites no query arrives, so the reads succeed but bring a null message.
    // FailEveryOtherRead starts with a failure. StopAnsweringAfter=2 takes two messages and then
    // refuses both directions, while SilentChannel takes the query and refuses just the read.
    const Case cases[] = {
        {"FailWrites",
         [](SimDisplayConfig& c) { c.failWrites = true; },
         {-EIO, -EIO, -EIO},
         {12, 12, 12},
         ddcci::ReplyStatus::NullMessage},
        {"FailReads",
         [](SimDisplayConfig& c) { c.failReads = true; },
         {0, 0, 0},
         {-EIO, -EIO, -EIO},
         ddcci::ReplyStatus::Ok},
        {"FailEveryOtherRead",
         [](SimDisplayConfig& c) { c.failEveryOtherRead = true; },
         {0, 0, 0},
         {-EIO, 12, -EIO},
         ddcci::ReplyStatus::Ok},
        {"BadChecksum",
         [](SimDisplayConfig& c) { c.badChecksum = true; },
         {0, 0, 0},
         {12, 12, 12},
         ddcci::ReplyStatus::BadChecksum},
        {"NullReply",
         [](SimDisplayConfig& c) { c.nullReplies = true; },
         {0, 0, 0},
         {12, 12, 12},
         ddcci::ReplyStatus::NullMessage},
        {"StopAnsweringAfter=2",
         [](SimDisplayConfig& c) { c.stopAnsweringAfter = 2; },
         {0, 0, -ENXIO},
         {12, 12, -ENXIO},
         ddcci::ReplyStatus::Ok},
        {"SilentChannel=0",
         [](SimDisplayConfig& c) { c.silentChannel = 0; },
         {0, 0, 0},
         {-ENXIO, -ENXIO, -ENXIO},
         ddcci::ReplyStatus::Ok},
        {"StopAnsweringAfter=0",
         [](SimDisplayConfig& c) { c.stopAnsweringAfter = 0; },
         {-ENXIO, -ENXIO, -ENXIO},
         {-ENXIO, -ENXIO, -ENXIO},
         ddcci::ReplyStatus::Ok},
    };
    for (const Case& c : cases) {
        SimDisplayConfig config = Config();
        c.set(config);
        // A fresh display per row, so counters and fault positions start from zero.
        Host host(config);
        uint64_t accepted = 0;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(host.Send(query), c.writes[i]) << c.what << " write " << i;
            // A write that fails must not be counted: StopAnsweringAfter=2 ends with 2 messages,
            // FailWrites with 0.
            if (c.writes[i] == 0) ++accepted;
            Bytes raw;
            EXPECT_EQ(host.Read(raw), c.reads[i]) << c.what << " read " << i;
            if (c.reads[i] > 0) {
                EXPECT_EQ(ddcci::CheckReply(raw, nullptr), c.status) << c.what << " read " << i;
            }
        }
        EXPECT_EQ(host.memory.messages, accepted) << c.what;
    }
}

TEST(SimulatedDisplay, ASilentChannelLeavesEveryReadAfterItsQueryUnansweredAndTheOthersAnswer) {
    SimDisplayConfig config = Config();
    config.silentChannel = SensorBlue;
    Host host(config);
    Bytes raw;
    EXPECT_EQ(host.Send({0x01, 0xFE, 0x0C, 0x00, 0x02, SensorBlue}), 0);
    EXPECT_EQ(host.Read(raw), -ENXIO);
    // The failed read does not use up the silence; it lasts until another query replaces this one.
    EXPECT_EQ(host.Read(raw), -ENXIO) << "a read again after the query";
    for (const uint8_t channel : {SensorRed, SensorGreen, SensorWhite}) {
        EXPECT_EQ(host.Send({0x01, 0xFE, 0x0C, 0x00, 0x02, channel}), 0);
        const Bytes reply = host.Reply();
        EXPECT_EQ(ddcci::CheckReply(reply, nullptr), ddcci::ReplyStatus::Ok) << int(channel);
    }
}

TEST(SimulatedDisplay, ALostChannelQueryLeavesTheAnswerToTheRequestBefore) {
    SimDisplayConfig config = Config();
    config.failChannelWrites = SensorRed;
    Host host(config);
    const Bytes red = {0x01, 0xFE, 0x0C, 0x00, 0x02, SensorRed};
    // The channel in each reply (body byte 4, frame byte 6).
    const auto answered = [&] { return host.Reply()[6]; };
    // Two rounds show that the pattern of two failures and one success repeats.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(host.Send({0x01, 0xFE, 0x0C, 0x00, 0x02, SensorWhite}), 0);
        EXPECT_EQ(answered(), SensorWhite);
        EXPECT_EQ(host.Send(red), -EIO) << round;
        EXPECT_EQ(host.Send(red), -EIO) << round;
        EXPECT_EQ(answered(), SensorWhite) << "the answer to the white query is still there";
        EXPECT_EQ(host.Send(red), 0) << "the third goes through";
        EXPECT_EQ(answered(), SensorRed);
    }
    // Each round gets one white and one red query through; the four failed writes are not counted.
    EXPECT_EQ(host.memory.sensorQueries, 4u);
    host.display.Reconfigure(config);  // the same value: the count goes on
    // The seventh red query, the first of another group of three.
    EXPECT_EQ(host.Send(red), -EIO);
    config.failChannelWrites.reset();
    host.display.Reconfigure(config);
    // This would have been the second failure of the group, but removing the key ends the fault at
    // once.
    EXPECT_EQ(host.Send(red), 0);
}

TEST(SimulatedDisplay, AnswersAgainWhenTheStopKeyGoesOrChanges) {
    SimDisplayConfig config = Config();
    config.stopAnsweringAfter = 1;
    Host host(config);
    // A set message, not a query: the limit counts messages of either kind.
    const Bytes vcp = {0x03, 0x10, 0x00, 0x01};
    EXPECT_EQ(host.Send(vcp), 0);
    EXPECT_EQ(host.Send(vcp), -ENXIO);

    host.display.Reconfigure(config);  // the file changed elsewhere: still silent
    EXPECT_EQ(host.Send(vcp), -ENXIO);

    config.stopAnsweringAfter = 2;  // a new value counts from now
    host.display.Reconfigure(config);
    // The full allowance of two applies although one message was taken under the old value.
    EXPECT_EQ(host.Send(vcp), 0);
    EXPECT_EQ(host.Send(vcp), 0);
    EXPECT_EQ(host.Send(vcp), -ENXIO);

    config.stopAnsweringAfter.reset();
    host.display.Reconfigure(config);
    EXPECT_EQ(host.Send(vcp), 0);
    // One under the first limit, two under the second and one with no limit; the refused writes
    // add nothing.
    EXPECT_EQ(host.memory.messages, 4u);
}
