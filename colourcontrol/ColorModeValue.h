#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "SensorReading.h"

enum class ColorModeKind { Automatic, Manual, Disabled };

// Presets numbered 1 to 9 in the tray menu's order (1Lux A, D50, D65, 64Lux
// A, ...); each is a lux group (0 to 2: 1, 64, 350 lux) and an illuminant
// (0 to 2: A, D50, D65).
constexpr int PresetCount = 9;
int PresetLuxGroup(int number);
int PresetIlluminant(int number);
int PresetNumberOf(int luxGroup, int illuminant);
// "350Lux / D65", as the panel's preset lists show it; empty outside 1 to 9.
QString PresetName(int number);
// The sensor counts a preset stands for: red, green, blue of its illuminant
// and the white count of its lux group.
SensorReading PresetReading(int number);

// The program's colour mode as it is held in memory and in the settings
// file: a packed word whose bits 0-3 are the mode (0 automatic, 1 manual, 2
// disabled; any other value acts as disabled) and bits 4-7 the preset code
// (5 x lux group + illuminant). Every reader and writer of the word goes
// through this type.
class ColorModeValue {
public:
    constexpr ColorModeValue() = default;
    static constexpr ColorModeValue FromStored(int32_t stored) { return ColorModeValue(stored); }
    // Manual mode with preset `number` (1 to 9).
    static ColorModeValue ManualPreset(int number);

    constexpr int32_t Stored() const { return stored_; }
    // The mode bits as they stand (the mode group's index when 0 to 2).
    constexpr int ModeBits() const { return stored_ & 0xF; }
    ColorModeKind Kind() const;
    // The preset code of bits 4-7, whatever the mode.
    constexpr int PresetCode() const { return (stored_ >> 4) & 0xF; }
    // The lux group whose row shows the preset code (codes beyond the rows
    // fall into the last row) and the code's index within that row, which
    // may lie beyond the row's three illuminants.
    int PresetRow() const;
    int PresetIndexInRow() const;
    // The preset the code names (1 to 9), whatever the mode; nullopt for a
    // code that names none (3, 4, 8, 9, 13-15).
    std::optional<int> PresetNumber() const;
    // The preset in force: PresetNumber() while the mode is manual, else 0.
    int PresetNumberInForce() const;
    // The same preset code with the mode bits set to `modeBits` (0 to 2).
    ColorModeValue WithModeBits(int modeBits) const;

    friend constexpr bool operator==(ColorModeValue a, ColorModeValue b) { return a.stored_ == b.stored_; }
    friend constexpr bool operator!=(ColorModeValue a, ColorModeValue b) { return a.stored_ != b.stored_; }

private:
    constexpr explicit ColorModeValue(int32_t stored) : stored_(stored) {}
    int32_t stored_ = 0;
};

// "automatic", "manual" or "disabled": the names scripts use.
QString ColorModeName(ColorModeKind kind);
std::optional<ColorModeKind> ColorModeFromName(const QString& name);
