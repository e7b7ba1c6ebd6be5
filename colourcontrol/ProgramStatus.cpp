/*
 * Gathers the frame's colour mode, first display and sensor state into one ProgramStatus value.
 */
#include "ProgramStatus.h"

#include "LumenToneKeeperFrameUnit.h"

ProgramStatus StatusOf(const TLumenToneKeeperFrame& frame) {
    ProgramStatus status;
    status.mode = frame.ColorMode.Kind();
    status.preset = frame.ColorMode.PresetNumberInForce();
    // With no first display, the name stays empty and the reading, matrix and send time hold no
    // value.
    if (const KeptDisplayStatus* first = frame.FirstDisplay()) {
        status.displayName = first->identity.name;
        status.reading = first->reading;
        status.matrix = first->matrix;
        status.matrixSentAt = first->matrixSentAt;
    }
    status.displayPresent = frame.DisplayPresent();
    status.sensorFault = frame.SensorFault();
    status.displays = frame.KeptDisplays();
    return status;
}
