#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "AmbientAdaptation.h"
#include "KeptDisplayStatus.h"
#include "SensorReading.h"

class TLumenToneKeeperFrame;

enum class ColorModeKind { Automatic, Manual, Disabled };

// Mode bits 0 automatic, 1 manual; every other value acts as disabled.
ColorModeKind ColorModeKindOf(int32_t colorMode);
// "automatic", "manual" or "disabled": the names scripts use.
QString ColorModeName(ColorModeKind kind);
std::optional<ColorModeKind> ColorModeFromName(const QString& name);

// Presets numbered 1 to 9 in the tray menu's order (1Lux A, D50, D65, 64Lux
// A, ...). The preset in force: its number while the mode is manual with a
// known preset code, 0 otherwise.
constexpr int PresetCount = 9;
int PresetNumberInForce(int32_t colorMode);
// Lux group (0 to 2) and illuminant (0 to 2) of preset 1 to 9.
int PresetLuxGroup(int number);
int PresetIlluminant(int number);
// "350Lux / D65", as the panel's preset lists show it; empty outside 1 to 9.
QString PresetName(int number);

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
