#include "VendorCommands.h"

#include <cstring>

#include "DisplayChannel.h"
#include "GainScale.h"
#include "MonitorChannel.h"

namespace {

// MCCS opcodes; the maker's own commands travel under them with the
// manufacturer-specific VCP code 0xFE.
constexpr uint8_t kGetVcpFeature = 0x01;
constexpr uint8_t kSetVcpFeature = 0x03;
constexpr uint8_t kVcpReply = 0x02;
constexpr uint8_t kVendorVcpCode = 0xFE;
constexpr uint8_t kSensorSubCommand = 0x0C;
constexpr uint8_t kSensorQueryHeader[] = {kGetVcpFeature, kVendorVcpCode, kSensorSubCommand, 0x00, 0x02};
constexpr uint8_t kColorMatrixHeader[] = {kSetVcpFeature, kVendorVcpCode, 0x08, 0x00, 0x05};

constexpr int kSetVcpLength = 4;
// The retries serve the whole reading, not each channel.
constexpr int kSensorRetryLimit = 5;
constexpr uint32_t kSensorRetryPause = 100;
constexpr double kEntryMax = 65535.0;

// Rounded half up, negatives (and a NaN) as 0; a count beyond the 16-bit
// field is held at its largest value rather than wrapped into a small gain.
uint16_t MatrixEntryCount(double entry, double scale) {
    const double rounded = entry * ltk::GainOfOne / scale + 0.5;
    if (!(rounded >= 1.0)) return 0;
    if (rounded >= kEntryMax) return static_cast<uint16_t>(kEntryMax);
    return static_cast<uint16_t>(rounded);
}

void EncodeVcpSet(uint8_t vcpCode, uint16_t value, uint8_t* message) {
    message[0] = kSetVcpFeature;
    message[1] = vcpCode;
    message[2] = static_cast<uint8_t>(value >> 8);
    message[3] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

int32_t SendVcpFeature(int32_t skip, int32_t handle, uint8_t vcpCode, uint16_t value) {
    if (MessageBuffer == nullptr) return 0;  // link not started: nothing to carry it
    EncodeVcpSet(vcpCode, value, MessageBuffer);
    return DisplayWrite(skip, handle, MessageBuffer, kSetVcpLength);
}

int32_t SendVcpFeature(DisplayChannel& channel, uint8_t vcpCode, uint16_t value) {
    if (channel.Buffer() == nullptr) return 0;
    EncodeVcpSet(vcpCode, value, channel.Buffer());
    return channel.Write(kSetVcpLength);
}

int32_t SetVcpFeature(int32_t skip, int32_t handle, uint8_t vcpCode, uint16_t value) {
    SendVcpFeature(skip, handle, vcpCode, value);
    return 0;
}

void EncodeSensorQuery(uint8_t channel, uint8_t (&message)[SensorQueryLength]) {
    std::memcpy(message, kSensorQueryHeader, sizeof kSensorQueryHeader);
    message[5] = channel;
}

int32_t SensorCountFromReply(const uint8_t* reply) {
    const int32_t count = reply[7] + 256 * reply[8];
    return count == 0 ? 1 : count;
}

bool SensorReplyAnswers(const uint8_t* reply, uint8_t channel) {
    return reply[2] == kVcpReply && reply[4] == kVendorVcpCode && reply[5] == kSensorSubCommand && reply[6] == channel;
}

int32_t QuerySensorChannel(DisplayChannel& link, uint8_t channel) {
    uint8_t* const buffer = link.Buffer();
    if (buffer == nullptr) return -1;  // link not started
    uint8_t query[SensorQueryLength];
    EncodeSensorQuery(channel, query);
    std::memcpy(buffer, query, sizeof query);
    link.ReplyLength() = SensorReplyLength;
    const int32_t result = link.WriteRead(SensorQueryLength);
    if (result != 0 || !link.ReachesDisplay()) return result;
    // A reply shorter than the count's place leaves the query's own bytes
    // in front of it, which no reply matches.
    if (link.ReplyLength() <= 8 || !SensorReplyAnswers(buffer, channel)) return SensorReplyMismatch;
    return 0;
}

namespace {

int32_t ReadSensorChannels(DisplayChannel& link, int32_t* const (&places)[SensorChannelCount], int* channelsRead) {
    int& channel = *channelsRead;
    channel = 0;
    uint8_t* const buffer = link.Buffer();
    if (buffer == nullptr) return -1;  // link not started: no reading
    int retries = 0;
    while (channel < SensorChannelCount) {
        if (QuerySensorChannel(link, static_cast<uint8_t>(channel)) != 0) {
            // The query of the last retry is still sent, and its reply counts.
            if (retries == kSensorRetryLimit) return -1;
            link.Pause(kSensorRetryPause);
            ++retries;
            continue;
        }
        if (places[channel] != nullptr) *places[channel] = SensorCountFromReply(buffer);
        ++channel;
    }
    return 0;
}

}  // namespace

int32_t ReadAmbientSensor(int32_t* red, int32_t* green, int32_t* blue, int32_t* white) {
    int channelsRead;
    return ReadSensorChannels(SelectedDisplayChannel(), {red, green, blue, white}, &channelsRead);
}

int32_t ReadAmbientSensor(SensorReading& reading) {
    int channelsRead;
    return ReadAmbientSensor(reading, channelsRead);
}

int32_t ReadAmbientSensor(SensorReading& reading, int& channelsRead) {
    return ReadAmbientSensor(SelectedDisplayChannel(), reading, channelsRead);
}

int32_t ReadAmbientSensor(DisplayChannel& channel, SensorReading& reading, int& channelsRead) {
    return ReadSensorChannels(channel, {&reading.red, &reading.green, &reading.blue, &reading.white}, &channelsRead);
}

void EncodeColorMatrix(const std::array<std::array<double, 3>, 3>& rows, double scale,
                       uint8_t (&message)[ColorMatrixMessageLength]) {
    std::memcpy(message, kColorMatrixHeader, sizeof kColorMatrixHeader);
    // Column by column: element c of rows 0, 1 and 2, high byte first.
    int at = sizeof kColorMatrixHeader;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            const uint16_t count = MatrixEntryCount(rows[r][c], scale);
            message[at++] = static_cast<uint8_t>(count >> 8);
            message[at++] = static_cast<uint8_t>(count & 0xFF);
        }
    }
}

int32_t SendColorMatrix(const std::array<std::array<double, 3>, 3>& rows, double scale) {
    return SendColorMatrix(SelectedDisplayChannel(), rows, scale);
}

int32_t SendColorMatrix(DisplayChannel& channel, const std::array<std::array<double, 3>, 3>& rows, double scale) {
    uint8_t* const buffer = channel.Buffer();
    if (buffer == nullptr) return 0;  // link not started: nothing to carry it
    uint8_t message[ColorMatrixMessageLength];
    EncodeColorMatrix(rows, scale, message);
    std::memcpy(buffer, message, sizeof message);
    return channel.Write(ColorMatrixMessageLength);
}

int32_t WriteColorMatrix(const std::array<std::array<double, 3>, 3>& rows, double scale) {
    SendColorMatrix(rows, scale);
    return 0;
}
