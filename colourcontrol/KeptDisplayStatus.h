#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "AmbientAdaptation.h"
#include "SensorReading.h"
#include "WriteCounts.h"

class TEDID;

// Who a kept display is: its EDID texts, where it is connected and its
// handle. Two displays with the same EDID (the same serial number) are told
// apart by where they are.
struct KeptDisplayIdentity {
    QString manufacturer;
    QString productCode;
    QString name;
    QString serialNumber;
    QString where;
    int32_t handle = -1;
    std::vector<uint8_t> edid;
};

// What the program tells about one kept display.
struct KeptDisplayStatus {
    KeptDisplayIdentity identity;
    bool present = false;
    bool sensorFault = false;              // it answers, its last reading did not come in whole
    std::optional<SensorReading> reading;  // the last whose four channels all came in
    std::optional<GainMatrix> matrix;      // the last that went to the display
    std::optional<std::chrono::steady_clock::time_point> matrixSentAt;
    WriteCounts writes;  // matrix and brightness writes, today and in all
};

// Whose write counts a kept display's are: where it is connected counts only
// when it has no serial number.
WriteCountKey WriteCountKeyOf(const KeptDisplayIdentity& identity);

// How the window and the tooltip name a kept display: its monitor name and
// serial number (two of the same model are told apart).
QString DisplayLabel(const KeptDisplayIdentity& identity);

// The identity of the display of `handle` whose EDID `edid` holds.
KeptDisplayIdentity IdentityOfDisplay(const TEDID& edid, int32_t handle);
