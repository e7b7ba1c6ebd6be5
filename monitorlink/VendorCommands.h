#pragma once

#include <array>
#include <cstdint>

#include "SensorReading.h"

class DisplayChannel;

// SetVcpFeature and WriteColorMatrix report nothing (0); the Send forms are
// the same writes with the helper library's status (0 when the write went
// out or nothing was there to carry it), for callers that must tell a user
// or track whether the display answers.
// MCCS luminance: the brightness the panel's track bar and ltkctl set.
constexpr uint8_t BrightnessVcpCode = 0x10;

int32_t SetVcpFeature(int32_t skip, int32_t handle, uint8_t vcpCode, uint16_t value);
int32_t SendVcpFeature(int32_t skip, int32_t handle, uint8_t vcpCode, uint16_t value);
int32_t SendVcpFeature(DisplayChannel& channel, uint8_t vcpCode, uint16_t value);
// One query of sensor `channel` and its reply into link.Buffer(), one
// transfer with the link's own retry: the transfer's status, or
// SensorReplyMismatch when the reply read is not the answer to this query.
int32_t QuerySensorChannel(DisplayChannel& link, uint8_t channel);
constexpr int32_t SensorReplyMismatch = -2;
// 0 when all four channels were read; -1 when the retries ran out.
int32_t ReadAmbientSensor(int32_t* red, int32_t* green, int32_t* blue, int32_t* white);
int32_t ReadAmbientSensor(SensorReading& reading);
// The same, telling how many channels (red first) came in: all four on
// success, 0 when the display answered no query at all.
int32_t ReadAmbientSensor(SensorReading& reading, int& channelsRead);
// The same reading over one display's own channel (a further kept display).
int32_t ReadAmbientSensor(DisplayChannel& channel, SensorReading& reading, int& channelsRead);
// rows[r][c]: row r (input primary), element c (output channel).
int32_t WriteColorMatrix(const std::array<std::array<double, 3>, 3>& rows, double scale);
int32_t SendColorMatrix(const std::array<std::array<double, 3>, 3>& rows, double scale);
int32_t SendColorMatrix(DisplayChannel& channel, const std::array<std::array<double, 3>, 3>& rows, double scale);

constexpr int ColorMatrixMessageLength = 23;
// The colour matrix message exactly as WriteColorMatrix sends it.
void EncodeColorMatrix(const std::array<std::array<double, 3>, 3>& rows, double scale,
                       uint8_t (&message)[ColorMatrixMessageLength]);

// Ambient light sensor channels, in the order of SensorReading.
constexpr int SensorChannelCount = 4;
constexpr int SensorQueryLength = 6;
constexpr uint8_t SensorReplyLength = 10;
// The 6-byte query for one sensor channel (0 red, 1 green, 2 blue, 3 white).
void EncodeSensorQuery(uint8_t channel, uint8_t (&message)[SensorQueryLength]);
// The channel count of a reply as DDCCIRead leaves it (SensorReplyLength
// bytes): bytes 7 (low) and 8 (high); a count of 0 reads as 1.
int32_t SensorCountFromReply(const uint8_t* reply);
// Whether a reply as DDCCIRead leaves it answers the query of sensor
// `channel`: a VCP reply (byte 2) for the vendor code (byte 4) and the sensor
// sub-command (byte 5) that names this channel (byte 6). A display holds its
// last answer until it takes a new request, so a read can return the answer
// to an earlier query, of another channel.
bool SensorReplyAnswers(const uint8_t* reply, uint8_t channel);
