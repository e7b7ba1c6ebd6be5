#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "DisplayChannel.h"
#include "LinkFixture.h"
#include "VendorCommands.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Rows = std::array<std::array<double, 3>, 3>;

std::vector<uint8_t> Encoded(const Rows& rows, double scale = 1024.0) {
    uint8_t message[ColorMatrixMessageLength];
    EncodeColorMatrix(rows, scale, message);
    return {message, message + ColorMatrixMessageLength};
}

// The nine 16-bit entries of a matrix message, in the order sent.
std::vector<int> Entries(const std::vector<uint8_t>& message) {
    std::vector<int> entries;
    for (int i = 5; i + 1 < ColorMatrixMessageLength; i += 2) {
        entries.push_back(message[i] * 256 + message[i + 1]);
    }
    return entries;
}

TEST(ColorMatrixMessageTest, IdentityMatrixBytes) {
    const Rows identity = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};
    EXPECT_THAT(Encoded(identity), ElementsAre(0x03, 0xFE, 0x08, 0x00, 0x05, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00));
}

TEST(ColorMatrixMessageTest, SendsTheMatrixColumnByColumn) {
    const Rows rows = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    EXPECT_THAT(Entries(Encoded(rows)), ElementsAre(1, 4, 7, 2, 5, 8, 3, 6, 9));
}

struct EntryCase {
    double entry;
    double scale;
    int expected;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.entry << " at scale " << c.scale; }

class MatrixEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(MatrixEntryTest, RoundsHalfUpClampsNegativesAndSaturates) {
    const EntryCase& c = GetParam();
    const Rows rows = {{{c.entry, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    EXPECT_EQ(Entries(Encoded(rows, c.scale))[0], c.expected) << c.entry << " at scale " << c.scale;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixEntryTest,
    ::testing::Values(EntryCase{1023.5, 1024, 1024}, EntryCase{1023.49, 1024, 1023}, EntryCase{-0.4, 1024, 0},
                      EntryCase{-3.0, 1024, 0}, EntryCase{0.5, 1024, 1}, EntryCase{65535.4, 1024, 65535},
                      // Above the 16-bit field: held at its top, not wrapped
                      // (70000 would otherwise arrive as 4464).
                      EntryCase{70000, 1024, 65535}, EntryCase{65536, 1024, 65535}, EntryCase{1e300, 1024, 65535},
                      EntryCase{kInf, 1024, 65535}, EntryCase{-kInf, 1024, 0}, EntryCase{std::nan(""), 1024, 0},
                      // The scale is what the caller's 1.0 is.
                      EntryCase{1.0, 1.0, 1024}, EntryCase{0.25, 1.0, 256}, EntryCase{2048, 2048, 1024}));

TEST_F(LinkTest, WriteColorMatrixSendsTheEncodedMessageToTheSelectedDisplay) {
    SelectDisplay(42);
    fake->writeResults = {DDCHELPER_ERR_BUS};  // not reported
    const Rows rows = {{{1100.2, -5, 12}, {30, 990.5, 0}, {7, 8, 70000}}};
    const uint32_t start = clock.tick;
    EXPECT_EQ(WriteColorMatrix(rows, 1024.0), 0);
    EXPECT_EQ(Elapsed(start), 80u);
    const auto writes = fake->Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].handle, 42);
    EXPECT_THAT(writes[0].bytes, ElementsAreArray(Encoded(rows)));
    EXPECT_THAT(Entries(writes[0].bytes), ElementsAre(1100, 30, 7, 0, 991, 8, 12, 0, 65535));
}

TEST_F(LinkTest, SetVcpFeatureSendsHighByteFirstToTheGivenDisplay) {
    fake->writeResults = {DDCHELPER_ERR_BUS};  // not reported
    uint32_t start = clock.tick;
    EXPECT_EQ(SetVcpFeature(0, 9, 0x10, 200), 0);
    EXPECT_EQ(SetVcpFeature(0, 9, 0x12, 0x1234), 0);
    EXPECT_EQ(Elapsed(start), 160u);
    const auto writes = fake->Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].handle, 9);
    EXPECT_THAT(writes[0].bytes, ElementsAre(0x03, 0x10, 0x00, 0xC8));
    EXPECT_THAT(writes[1].bytes, ElementsAre(0x03, 0x12, 0x12, 0x34));

    start = clock.tick;
    EXPECT_EQ(SetVcpFeature(1, 9, 0x10, 200), 0);
    EXPECT_EQ(Elapsed(start), 80u);
    EXPECT_EQ(fake->Writes().size(), 2u);
}

TEST(SensorReplyTest, CountIsBytesSevenAndEightWithZeroAsOne) {
    struct Case {
        uint8_t low, high;
        int32_t expected;
    };
    for (const Case& c :
         {Case{0x34, 0x12, 4660}, Case{0, 0, 1}, Case{1, 0, 1}, Case{0xFF, 0xFF, 65535}, Case{0x00, 0x01, 256}}) {
        uint8_t reply[SensorReplyLength] = {0x6E, 0x88, 0x02, 0x00, 0xFE, 0x00, 0xFF, c.low, c.high, 0x99};
        EXPECT_EQ(SensorCountFromReply(reply), c.expected) << int(c.low) << " " << int(c.high);
    }
}

TEST(SensorReplyTest, IsTakenOnlyAsTheAnswerToItsOwnChannel) {
    const uint8_t red[SensorReplyLength] = {0x6E, 0x87, 0x02, 0x00, 0xFE, 0x0C, 0x00, 0x9C, 0x05, 0x00};
    EXPECT_TRUE(SensorReplyAnswers(red, 0));
    for (uint8_t channel : {1, 2, 3}) EXPECT_FALSE(SensorReplyAnswers(red, channel)) << int(channel);
    struct Case {
        const char* what;
        int at;
        uint8_t value;
    };
    for (const Case& c : {Case{"not a VCP reply", 2, 0x01}, Case{"another VCP code (brightness)", 4, 0x10},
                          Case{"another vendor command", 5, 0x08}}) {
        uint8_t reply[SensorReplyLength];
        std::copy(std::begin(red), std::end(red), reply);
        reply[c.at] = c.value;
        EXPECT_FALSE(SensorReplyAnswers(reply, 0)) << c.what;
    }
}

TEST_F(LinkTest, SensorReadingQueriesEachChannelInOrder) {
    SelectDisplay(4);
    fake->sensorCounts = {1200, 0, 65535, 4660};
    SensorReading reading;
    const uint32_t start = clock.tick;
    EXPECT_EQ(ReadAmbientSensor(reading), 0);
    EXPECT_EQ(Elapsed(start), 480u);  // four transfers of 40 + 80 ms
    EXPECT_EQ(reading.red, 1200);
    EXPECT_EQ(reading.green, 1);  // a count of 0 reads as 1
    EXPECT_EQ(reading.blue, 65535);
    EXPECT_EQ(reading.white, 4660);
    const auto writes = fake->Writes();
    ASSERT_EQ(writes.size(), 4u);
    for (uint8_t ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(writes[ch].handle, 4);
        EXPECT_THAT(writes[ch].bytes, ElementsAre(0x01, 0xFE, 0x0C, 0x00, 0x02, ch));
    }
}

struct RetryCase {
    const char* what;
    std::array<int, 4> failedTransfers;  // per channel, before it answers
    int32_t expectedResult;
    int channelsRead;  // channels holding new counts
    int expectedQueries;
    uint32_t expectedMs;
};
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.what; }

class SensorRetryTest : public LinkTest, public ::testing::WithParamInterface<RetryCase> {};

// A failed transfer: write, 40 ms, read, 100 ms, read again, 80 ms settle;
// then the 100 ms pumped retry pause.
constexpr uint32_t kFailedAttempt = 40 + 100 + 80 + 100;
constexpr uint32_t kGoodAttempt = 40 + 80;
constexpr int kNever = 1000;

TEST_P(SensorRetryTest, FiveRetriesServeTheWholeReading) {
    const RetryCase& c = GetParam();
    SelectDisplay(4);
    fake->sensorCounts = {11, 22, 33, 44};
    for (int ch = 0; ch < 4; ++ch) fake->channelReadFailures[ch] = 2 * c.failedTransfers[ch];
    SensorReading reading{-7, -7, -7, -7};
    int channelsRead = -1;

    const uint32_t start = clock.tick;
    EXPECT_EQ(ReadAmbientSensor(reading, channelsRead), c.expectedResult);
    EXPECT_EQ(channelsRead, c.channelsRead);
    const int32_t places[4] = {reading.red, reading.green, reading.blue, reading.white};
    EXPECT_EQ(Elapsed(start), c.expectedMs);
    EXPECT_EQ(fake->Count("DDCCIWrite"), c.expectedQueries);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(places[ch], ch < c.channelsRead ? 11 * (ch + 1) : -7) << "channel " << ch;
    }
    // The reply length is set again before every attempt.
    for (const auto& call : fake->calls) {
        if (call.name == "DDCCIRead") {
            EXPECT_EQ(call.replyCapacity, 10);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SensorRetryTest,
    ::testing::Values(
        RetryCase{"twoOnRedTwoOnGreen", {2, 2, 0, 0}, 0, 4, 8, 4 * kFailedAttempt + 4 * kGoodAttempt},
        RetryCase{"fifthRetryAnswers", {5, 0, 0, 0}, 0, 4, 9, 5 * kFailedAttempt + 4 * kGoodAttempt},
        RetryCase{"blueNeverAnswers",
                  {0, 0, kNever, 0},
                  -1,
                  2,
                  1 + 1 + 6,
                  2 * kGoodAttempt + 5 * kFailedAttempt + (kFailedAttempt - 100)},
        RetryCase{
            "nothingAnswers", {kNever, kNever, kNever, kNever}, -1, 0, 6, 5 * kFailedAttempt + (kFailedAttempt - 100)},
        RetryCase{"limitSharedAcrossChannels",
                  {3, 0, 0, 3},
                  -1,
                  3,
                  4 + 1 + 1 + 3,
                  3 * kGoodAttempt + 5 * kFailedAttempt + (kFailedAttempt - 100)},
        RetryCase{"lastRetryOnWhiteAnswers", {3, 0, 0, 2}, 0, 4, 4 + 1 + 1 + 3, 5 * kFailedAttempt + 4 * kGoodAttempt}),
    [](const auto& info) { return std::string(info.param.what); });

// The display keeps its answer to the last request it took. Both kinds of
// channel (the selected display's, a further display's own) must take a
// count only from the answer to its own query.
struct StaleAnswerCase {
    const char* what;
    bool ownChannel;  // a HandleChannel instead of the selected display's
};
void PrintTo(const StaleAnswerCase& c, std::ostream* os) { *os << c.what; }

class StaleAnswerTest : public LinkTest, public ::testing::WithParamInterface<StaleAnswerCase> {
protected:
    int32_t Read(SensorReading& reading) {
        int channelsRead = 0;
        if (GetParam().ownChannel) return ReadAmbientSensor(own, reading, channelsRead);
        return ReadAmbientSensor(reading, channelsRead);
    }
    HandleChannel own{4, clock};
};

TEST_P(StaleAnswerTest, AFailedWriteIsNotFollowedByARead) {
    SelectDisplay(4);
    fake->sensorCounts = {1436, 1249, 677, 254};
    SensorReading reading;
    ASSERT_EQ(Read(reading), 0);  // the display now holds white's answer
    fake->calls.clear();
    // Red's query and its retry are both lost on the bus.
    fake->writeResults = {DDCHELPER_ERR_BUS, DDCHELPER_ERR_BUS};
    reading = {};
    EXPECT_EQ(Read(reading), 0);
    EXPECT_EQ(reading.red, 1436) << "white's pending answer was taken as red";
    EXPECT_EQ(reading.green, 1249);
    EXPECT_EQ(reading.white, 254);
    const std::vector<std::string> names = fake->Names();
    ASSERT_GE(names.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 4),
                ElementsAre("DDCCIWrite", "DDCCIWrite", "DDCCIWrite", "DDCCIRead"));
}

TEST_P(StaleAnswerTest, AReplyNamingAnotherChannelCountsAsAFailedQuery) {
    SelectDisplay(4);
    fake->sensorCounts = {1436, 1249, 677, 254};
    // The first read answers white's query whatever was asked.
    int reads = 0;
    fake->reply = [&](uint8_t* buffer, uint8_t* length) {
        const uint8_t channel = reads++ == 0 ? 3 : fake->Writes().back().bytes[5];
        const uint16_t count = fake->sensorCounts[channel];
        const uint8_t frame[10] = {
            0x6E, 0x87, 0x02, 0x00, 0xFE, 0x0C, channel, uint8_t(count & 0xFF), uint8_t(count >> 8), 0x00};
        std::copy_n(frame, 10, buffer);
        *length = 10;
        return 0;
    };
    SensorReading reading;
    EXPECT_EQ(Read(reading), 0);
    EXPECT_EQ(reading.red, 1436);
    EXPECT_EQ(reading.white, 254);
    EXPECT_EQ(fake->Count("DDCCIWrite"), 5) << "red's query is sent again";
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleAnswerTest,
                         ::testing::Values(StaleAnswerCase{"selectedDisplay", false},
                                           StaleAnswerCase{"furtherDisplay", true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(LinkTest, SensorReadingWithoutADisplayDecodesTheBufferAsItStands) {
    SensorReading reading{-7, -7, -7, -7};
    EXPECT_EQ(ReadAmbientSensor(reading), 0);  // the buffer starts zeroed
    EXPECT_EQ(reading.red, 1);
    EXPECT_EQ(reading.white, 1);

    MessageBuffer[7] = 0x34;
    MessageBuffer[8] = 0x12;
    EXPECT_EQ(ReadAmbientSensor(reading), 0);
    EXPECT_EQ(reading.green, 4660);
    EXPECT_EQ(reading.blue, 4660);
    EXPECT_EQ(fake->Count("DDCCIWrite") + fake->Count("DDCCIRead"), 0);
}

TEST_F(LinkTest, CommandsBeforeTheLinkStartsSendNothing) {
    StopMonitorLink();
    SensorReading reading{-7, -7, -7, -7};
    EXPECT_EQ(ReadAmbientSensor(reading), -1);
    EXPECT_EQ(reading.red, -7);
    EXPECT_EQ(WriteColorMatrix({{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}}, 1024.0), 0);
    EXPECT_EQ(SetVcpFeature(0, 1, 0x10, 5), 0);
    EXPECT_EQ(fake->Count("DDCCIWrite"), 0);
    StartMonitorLink();  // for TearDown
}

// What an interface event does while a sensor query waits out its settle
// pause: another command over the same message buffer.
struct NestedCommandCase {
    const char* what;
    void (*command)();
};
void PrintTo(const NestedCommandCase& c, std::ostream* os) { *os << c.what; }

class ReplyAcrossSettlePauseTest : public LinkTest, public ::testing::WithParamInterface<NestedCommandCase> {};

TEST_P(ReplyAcrossSettlePauseTest, ReadingKeepsItsOwnReply) {
    SelectDisplay(4);
    fake->sensorCounts = {1000, 2000, 3000, 4000};
    bool ran = false;
    onEvents() = [&] {
        if (ran) return;
        ran = true;
        GetParam().command();
    };
    SensorReading reading;
    EXPECT_EQ(ReadAmbientSensor(reading), 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(reading.red, 1000);
    EXPECT_EQ(reading.green, 2000);
    EXPECT_EQ(reading.blue, 3000);
    EXPECT_EQ(reading.white, 4000);
    EXPECT_EQ(ReplyLength, SensorReplyLength);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyAcrossSettlePauseTest,
    ::testing::Values(NestedCommandCase{"matrixWrite",
                                        [] {
                                            // Bytes 7 and 8 of this message are 00 00: a
                                            // reading decoded from it would be 1.
                                            WriteColorMatrix({{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}}, 1024.0);
                                        }},
                      NestedCommandCase{"anotherReading",
                                        [] {
                                            SensorReading inner;
                                            ReadAmbientSensor(inner);
                                        }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LinkTest, MatrixWriteInsideTheSettlePauseStillReachesTheDisplay) {
    SelectDisplay(4);
    fake->sensorCounts = {1000, 2000, 3000, 4000};
    const Rows identity = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};
    bool ran = false;
    onEvents() = [&] {
        if (ran) return;
        ran = true;
        WriteColorMatrix(identity, 1024.0);
    };
    SensorReading reading;
    ReadAmbientSensor(reading);
    const auto writes = fake->Writes();
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_THAT(writes[1].bytes, ElementsAreArray(Encoded(identity)));  // inside red's pause
    EXPECT_EQ(reading.red, 1000);
}

}  // namespace
