#include "ProgramStatus.h"

#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"

namespace {

constexpr int kIlluminants = 3;
const char* const kLuxNames[] = {"1Lux", "64Lux", "350Lux"};
const char* const kIlluminantNames[] = {"A", "D50", "D65"};

}  // namespace

ColorModeKind ColorModeKindOf(int32_t colorMode) {
    switch (colorMode & 0xF) {
    case 0:
        return ColorModeKind::Automatic;
    case 1:
        return ColorModeKind::Manual;
    default:
        return ColorModeKind::Disabled;
    }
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
    for (ColorModeKind kind : {ColorModeKind::Automatic, ColorModeKind::Manual, ColorModeKind::Disabled})
        if (name == ColorModeName(kind)) return kind;
    return std::nullopt;
}

int PresetNumberInForce(int32_t colorMode) {
    if (ColorModeKindOf(colorMode) != ColorModeKind::Manual) return 0;
    // Preset code = 5 x lux group + illuminant; codes 3, 4, 8, 9, 13-15 name none.
    const int code = (colorMode >> 4) & 0xF;
    const int group = code / 5;
    const int illuminant = code % 5;
    if (group > 2 || illuminant >= kIlluminants) return 0;
    return group * kIlluminants + illuminant + 1;
}

int PresetLuxGroup(int number) { return (number - 1) / kIlluminants; }

int PresetIlluminant(int number) { return (number - 1) % kIlluminants; }

QString PresetName(int number) {
    if (number < 1 || number > PresetCount) return {};
    return QStringLiteral("%1 / %2").arg(QLatin1String(kLuxNames[PresetLuxGroup(number)]),
                                         QLatin1String(kIlluminantNames[PresetIlluminant(number)]));
}

ProgramStatus StatusOf(const TLumenToneKeeperFrame& frame) {
    ProgramStatus status;
    status.mode = ColorModeKindOf(frame.ColorMode);
    status.preset = PresetNumberInForce(frame.ColorMode);
    if (MonitorTable.selected >= 0) status.displayName = frame.FirstDisplayIdentity().name;
    status.displayPresent = frame.DisplayPresent();
    status.sensorFault = status.displayPresent && frame.SensorFault();
    status.reading = frame.LastCompleteReading();
    status.matrix = frame.LastMatrixSent();
    status.matrixSentAt = frame.LastMatrixSentAt();
    status.displays = frame.KeptDisplays();
    return status;
}
