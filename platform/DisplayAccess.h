#pragma once

#include <QString>
#include <functional>

// Whether displays can be reached over i2c-dev at all: asked when no Velk
// display was found, so that a missing module or missing permission is told
// apart from a display of another maker (or none) on working buses.
enum class DisplayAccess {
    Usable,        // an i2c-dev node opens, or none is involved (the simulated display)
    NoDevices,     // no i2c-dev node at all: the i2c-dev module is not loaded
    NotPermitted,  // nodes exist but this user may open none: no udev rule yet, or not logged in again
};

// Names the folder of the i2c-dev nodes in place of /dev (for tests).
inline constexpr char DeviceFolderVariable[] = "LTK_DEVICE_FOLDER";

// The i2c-dev nodes ("i2c-" and a number) in `deviceFolder`; `opens` tells
// whether one opens for reading and writing, as the helper library opens it.
using NodeOpens = std::function<bool(const QString& node)>;
DisplayAccess DisplayAccessIn(const QString& deviceFolder, const NodeOpens& opens);

// For this process: Usable on the simulated display (DDCHELPER_SIMULATION
// set), else the nodes of /dev (or of $LTK_DEVICE_FOLDER), each tried with
// open(2) and closed again at once.
DisplayAccess CheckDisplayAccess();
