/*
 * Converts between three forms of a preset: its number from 1 to 9, its pair of lux group and
 * illuminant, and the code packed into the mode word. Numbers run in steps of three per group
 * while codes run in steps of five, so the two must not be mixed; the conversions go through the
 * pair. The functions hold no state, and ColorModeValue methods return new values instead of
 * changing their object.
 */
#include "ColorModeValue.h"

namespace {

constexpr int kIlluminants = 3;
constexpr int kCodesPerRow = 5;
const char* const kLuxNames[] = {"1Lux", "64Lux", "350Lux"};
const char* const kIlluminantNames[] = {"A", "D50", "D65"};
// Red, green, blue per illuminant (A, D50, D65) and the white count per lux
// group (1, 64, 350 lux).
constexpr int32_t kIlluminantCounts[3][3] = {{1429, 1001, 569}, {1103, 1013, 884}, {1000, 1000, 1000}};
constexpr int32_t kLuxGroupWhite[3] = {10, 640, 3500};

}  // namespace

// For number 6, (6 - 1) / 3 gives group 1 and (6 - 1) % 3 gives illuminant 2: 64Lux, D65. The
// number is not checked here.
int PresetLuxGroup(int number) { return (number - 1) / kIlluminants; }

int PresetIlluminant(int number) { return (number - 1) % kIlluminants; }

int PresetNumberOf(int luxGroup, int illuminant) { return luxGroup * kIlluminants + illuminant + 1; }

QString PresetName(int number) {
    if (number < 1 || number > PresetCount) return {};
    return QStringLiteral("%1 / %2").arg(QLatin1String(kLuxNames[PresetLuxGroup(number)]),
                                         QLatin1String(kIlluminantNames[PresetIlluminant(number)]));
}

// Both indexes go straight into the tables, so the number must be 1 to 9.
SensorReading PresetReading(int number) {
    const int group = PresetLuxGroup(number);
    const int illuminant = PresetIlluminant(number);
    return {kIlluminantCounts[illuminant][0], kIlluminantCounts[illuminant][1], kIlluminantCounts[illuminant][2],
            kLuxGroupWhite[group]};
}

ColorModeValue ColorModeValue::ManualPreset(int number) {
    // Preset 5 is group 1, illuminant 1, so its code is 1 * 5 + 1 = 6. Times 16 puts it in bits
    // 4-7 and the 1 sets manual mode: 97, or 0x61.
    const int code = PresetLuxGroup(number) * kCodesPerRow + PresetIlluminant(number);
    return ColorModeValue(code * 16 + 1);
}

ColorModeKind ColorModeValue::Kind() const {
    switch (ModeBits()) {
    case 0:
        return ColorModeKind::Automatic;
    case 1:
        return ColorModeKind::Manual;
    default:
        return ColorModeKind::Disabled;
    }
}

int ColorModeValue::PresetRow() const {
    const int code = PresetCode();
    return code <= 4 ? 0 : (code > 9 ? 2 : 1);
}

int ColorModeValue::PresetIndexInRow() const { return PresetCode() - kCodesPerRow * PresetRow(); }

std::optional<int> ColorModeValue::PresetNumber() const {
    const int code = PresetCode();
    const int group = code / kCodesPerRow;
    const int illuminant = code % kCodesPerRow;
    // Code 3 gives illuminant 3 and code 15 gives group 3; neither names a preset.
    if (group > 2 || illuminant >= kIlluminants) return std::nullopt;
    return PresetNumberOf(group, illuminant);
}

// 0 is free to mean "none" because preset numbers start at 1.
int ColorModeValue::PresetNumberInForce() const {
    if (Kind() != ColorModeKind::Manual) return 0;
    return PresetNumber().value_or(0);
}

// Only the low 16 bits of the word carry a meaning: the rest is dropped.
ColorModeValue ColorModeValue::WithModeBits(int modeBits) const {
    // The mask clears the old mode bits, so adding equals setting them as long as modeBits fits in
    // four bits: 0x61 with 2 becomes 0x62.
    return ColorModeValue((stored_ & 0xFFF0) + modeBits);
}

QString ColorModeName(ColorModeKind kind) {
    switch (kind) {
    case ColorModeKind::Automatic:
        return QStringLiteral("automatic");
    case ColorModeKind::Manual:
        return QStringLiteral("manual");
    case ColorModeKind::Disabled:
        break;
    }
    return QStringLiteral("disabled");
}

std::optional<ColorModeKind> ColorModeFromName(const QString& name) {
    // Compares with the names ColorModeName gives, so the two directions cannot drift apart. The
    // match is exact, including case.
    for (ColorModeKind kind : {ColorModeKind::Automatic, ColorModeKind::Manual, ColorModeKind::Disabled})
        if (name == ColorModeName(kind)) return kind;
    return std::nullopt;
}
