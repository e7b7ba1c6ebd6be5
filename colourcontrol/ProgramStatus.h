#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "AmbientAdaptation.h"
#include "ColorModeValue.h"
#include "KeptDisplayStatus.h"
#include "SensorReading.h"

class TLumenToneKeeperFrame;

// What the program tells about itself at one moment.
struct ProgramStatus {
    ColorModeKind mode = ColorModeKind::Disabled;
    int preset = 0;
    QString displayName;  // empty: no display selected
    bool displayPresent = false;
    bool sensorFault = false;  // the display answers, its readings do not come in whole
    std::optional<SensorReading> reading;
    std::optional<GainMatrix> matrix;
    std::optional<std::chrono::steady_clock::time_point> matrixSentAt;
    // Every kept display, the first (the one described above) at the front.
    std::vector<KeptDisplayStatus> displays;
};

ProgramStatus StatusOf(const TLumenToneKeeperFrame& frame);
