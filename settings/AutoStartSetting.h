#pragma once

#include <QString>

class AutoStartEntry;

// Start at login: the autostart entry stands in for the Run value of the
// same name.
inline const QString AutoStartEntryName = QStringLiteral("Velk LumenToneKeeper");

// Writes the entry starting `programPath` exactly (no quotes, no arguments).
// False when the autostart location cannot be opened; raises
// std::runtime_error when it opened but the entry could not be written.
bool EnableAutoStart(AutoStartEntry& entry, const QString& programPath);
// Removes the entry when the location opens; a missing entry is no error and
// a location that does not open is not reported.
void DisableAutoStart(AutoStartEntry& entry);
