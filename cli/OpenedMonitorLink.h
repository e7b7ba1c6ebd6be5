#pragma once

#include <cstdint>
#include <vector>

#include "Edidclass.h"
#include "MonitorChannel.h"

// Start-up as the control panel does it: open the link, enumerate, select the
// first Velk display. StopMonitorLink on leaving.
class OpenedMonitorLink {
public:
    OpenedMonitorLink() {
        StartMonitorLink();
        MonitorTable.count = EnumerateMonitors();
        MonitorTable.selected = SelectSupportedMonitor(0, MonitorTable.handles, MonitorTable.count, MonitorEdid);
    }
    OpenedMonitorLink(const OpenedMonitorLink&) = delete;
    OpenedMonitorLink& operator=(const OpenedMonitorLink&) = delete;
    ~OpenedMonitorLink() { StopMonitorLink(); }

    bool Selected() const { return MonitorTable.selected >= 0; }
    int32_t Handle() const { return MonitorTable.handles[MonitorTable.selected]; }
    // The handles of every Velk display, the selected one first, in table order.
    std::vector<int32_t> KeptHandles() const {
        std::vector<int32_t> handles;
        ForEachKeptDisplay(
            MonitorTable, [&](int32_t i, const TEDID&) { handles.push_back(MonitorTable.handles[i]); }, MonitorEdid);
        return handles;
    }
};
