#include "AutoStartSetting.h"

#include <stdexcept>

#include "AutoStartEntry.h"

bool EnableAutoStart(AutoStartEntry& entry, const QString& programPath) {
    if (!entry.Open()) return false;
    // Rewritten on every run, so that the entry follows the program's current path.
    if (!entry.Write(programPath))
        throw std::runtime_error(QStringLiteral("Failed to set data for '%1'").arg(AutoStartEntryName).toStdString());
    return true;
}

void DisableAutoStart(AutoStartEntry& entry) {
    if (entry.Open()) entry.Delete();
}
