/*
 * Checks how DDC/CI messages are framed and unframed in both directions. The host side wraps a
 * body in source, length and checksum and judges the raw bytes of a reply; the display side
 * unwraps a host message and builds replies. The two directions seed their checksums differently,
 * so a frame has to be checked with the functions for its own direction. Nothing here needs a bus,
 * as the functions work on plain bytes.
 */
#include "DdcFraming.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ddcci;
using Bytes = std::vector<uint8_t>;

TEST(DdcFraming, HostMessageCarriesSourceLengthAndChecksumOverDestination) {
    // MCCS Get VCP Feature for brightness, as every DDC/CI document shows it.
    EXPECT_EQ(EncodeHostMessage(Bytes{0x01, 0x10}), (Bytes{0x51, 0x82, 0x01, 0x10, 0xAC}));
    // Six body bytes give a length byte of 0x80 + 6 = 0x86 and a frame of 6 + 3 = 9 bytes.
    const Bytes query = EncodeHostMessage(Bytes{0x01, 0xFE, 0x0C, 0x00, 0x02, 0x03});
    ASSERT_EQ(query.size(), 9u);
    EXPECT_EQ(query[1], 0x86);
    EXPECT_EQ(XorChecksum(DisplayAddress, query), 0) << "checksum must cancel the XOR of all bytes";
}

TEST(DdcFraming, HostMessageRejectsEmptyAndOverlongBodies) {
    EXPECT_TRUE(EncodeHostMessage(Bytes{}).empty());
    EXPECT_TRUE(EncodeHostMessage(Bytes(128, 0x01)).empty());
    // The length shares its byte with the 0x80 flag, which leaves seven bits: 127 is the longest
    // body, and it makes 127 + 3 = 130 bytes.
    EXPECT_EQ(EncodeHostMessage(Bytes(127, 0x01)).size(), 130u);
    uint8_t frame[4];
    EXPECT_EQ(EncodeHostMessage(Bytes{0x01, 0x10}, frame), 0u) << "no room for the checksum";
}

// `frameLength` is what CheckReply should report: the frame without any padding, or 0 when the
// reply is refused.
struct ReplyCase {
    const char* what;
    Bytes raw;
    ReplyStatus status;
    size_t frameLength;
};

TEST(DdcFraming, ReplyChecks) {
    const Bytes sensor = {0x6E, 0x87, 0x02, 0x00, 0xFE, 0x0C, 0x01, 0x34, 0x12};
    Bytes good = sensor;
    good.push_back(XorChecksum(ReplyChecksumSeed, sensor));
    Bytes padded = good;
    padded.insert(padded.end(), {0x00, 0xFF, 0x6E});
    Bytes badSum = good;
    badSum.back() ^= 0x01;
    Bytes noFlag = good;
    // The low bits still say 7, so the missing flag is what fails. The checksum no longer fits
    // either, yet BadLength is expected: length is judged before checksum.
    noFlag[1] = 0x07;
    Bytes tooLong = good;
    tooLong[1] = 0x88;  // claims one body byte more than was read
    // Made to fit again, so that the length is the one thing wrong: 0x88 asks for 8 + 3 = 11 bytes
    // and there are 10.
    tooLong.back() = XorChecksum(ReplyChecksumSeed, Bytes(tooLong.begin(), tooLong.end() - 1));
    Bytes badSource = good;
    badSource[0] = 0x6F;

    const ReplyCase cases[] = {
        {"sensor reply", good, ReplyStatus::Ok, 10},
        {"padding after the frame", padded, ReplyStatus::Ok, 10},
        {"wrong checksum", badSum, ReplyStatus::BadChecksum, 0},
        {"length byte without 0x80", noFlag, ReplyStatus::BadLength, 0},
        {"length beyond what was read", tooLong, ReplyStatus::BadLength, 0},
        {"source not 0x6E", badSource, ReplyStatus::BadSource, 0},
        {"idle bus reads 0xFF", Bytes(10, 0xFF), ReplyStatus::BadSource, 0},
        {"null message", {0x6E, 0x80, 0xBE}, ReplyStatus::NullMessage, 0},
        {"null message, bad checksum", {0x6E, 0x80, 0xBF}, ReplyStatus::BadChecksum, 0},
        {"two bytes", {0x6E, 0x80}, ReplyStatus::BadLength, 0},
        {"nothing", {}, ReplyStatus::BadLength, 0},
    };
    for (const ReplyCase& c : cases) {
        size_t length = 0;
        EXPECT_EQ(CheckReply(c.raw, &length), c.status) << c.what;
        EXPECT_EQ(length, c.frameLength) << c.what;
    }
}

TEST(DdcFraming, DisplaySideRoundTrip) {
    const Bytes body = {0x03, 0x10, 0x00, 0xC8};
    EXPECT_EQ(DecodeHostMessage(EncodeHostMessage(body)), body);
    Bytes corrupt = EncodeHostMessage(body);
    corrupt[3] ^= 0x40;
    EXPECT_FALSE(DecodeHostMessage(corrupt));
    Bytes wrongSource = EncodeHostMessage(body);
    wrongSource[0] = 0x6E;
    EXPECT_FALSE(DecodeHostMessage(wrongSource));

    // An empty body is allowed in this direction: it is the null message, with checksum 0x50 ^
    // 0x6E ^ 0x80 = 0xBE.
    EXPECT_EQ(EncodeReply(Bytes{}), (Bytes{0x6E, 0x80, 0xBE}));
    const Bytes reply = EncodeReply(Bytes{0x02, 0x00, 0x10});
    size_t length = 0;
    EXPECT_EQ(CheckReply(reply, &length), ReplyStatus::Ok);
    EXPECT_EQ(length, reply.size());
}
