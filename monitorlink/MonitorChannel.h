#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Edidclass.h"
#include "LinkClock.h"

// The link to the displays: one process-wide instance of each value below,
// owned from StartMonitorLink to StopMonitorLink.
constexpr int MonitorTableSlots = 10;

struct TMonitorTable {
    int32_t handles[MonitorTableSlots] = {};
    int32_t count = 0;
    int32_t selected = -1;
};

constexpr int MessageBufferSize = 32;

extern TMonitorTable MonitorTable;
extern uint8_t* MessageBuffer;  // MessageBufferSize bytes, zeroed at start
extern uint8_t ReplyLength;
extern TEDID* MonitorEdid;                 // 256 bytes
extern const int32_t TransferSettleDelay;  // 80 ms
extern int32_t PumpedDelayDepth;

void StartMonitorLink();
void StopMonitorLink();
// The helper library logs its traffic into the file at `path` (bounded).
void EnableLinkLog(const char* path);
void InstallDriverDynamically();
int32_t EnumerateMonitors();
int32_t EnumerateDisplays(int32_t* handles);
// The displays once more, after the start (a display went away or the
// displays changed): the driver is in place already, so only the scan.
int32_t EnumerateDisplaysAgain(int32_t* handles);
int32_t ReadMonitorEdid(int32_t skip, int32_t handle, uint8_t* buffer);
int32_t SelectSupportedMonitor(int32_t skip, const int32_t* handles, int32_t count, TEDID* edid);
// Whether an EDID monitor name is one of the displays the program keeps: it
// begins with "Velk" (exact case).
bool IsSupportedMonitorName(const std::string& name);
// The EDID of the display of `handle` into `edid`, all zero when it cannot be
// read: a failed read leaves the buffer as it was, and the display must not
// take the name read before it.
void ReadEdidAfresh(int32_t handle, TEDID& edid);
// Whether display `i` of `table`, whose EDID is `edid`, is one the program
// keeps: a display with a supported name, on a handle no earlier display of
// the table has. The selected display is the first of them.
bool IsKeptDisplay(const TMonitorTable& table, int32_t i, const TEDID& edid);
// Calls `kept` with the index and the EDID (read afresh) of every display of
// `table` the program keeps, in the table's order: the one place that says
// which displays are kept, for the program and for ltkctl. The displays
// before the selected one are of other makers (the selection read them);
// `selectedEdid`, when given, is the selected display's, read by the
// selection, so that no EDID is read twice.
void ForEachKeptDisplay(const TMonitorTable& table, const std::function<void(int32_t i, const TEDID& edid)>& kept,
                        const TEDID* selectedEdid = nullptr);
// The display whose transfers TransferWrite/TransferWriteRead carry; false
// (and -1) when none is selected, and they carry nothing.
bool SelectedHandle(int32_t* handle);
int32_t TransferWrite(uint8_t* bytes, uint8_t length);
int32_t TransferWriteRead(uint8_t* bytes, uint8_t length, uint8_t* replyLength);
int32_t DisplayWrite(int32_t skip, int32_t handle, uint8_t* bytes, uint8_t length);
int32_t DisplayWriteRead(int32_t skip, int32_t handle, uint8_t* bytes, uint8_t length, uint8_t* replyLength);
// The exchange of DisplayWriteRead without its settle pause: write (once more
// after a pause when it fails), the reply wait, read (likewise); every pause a
// plain sleep of `clock`. The result reflects the read, or the second write's
// failure: a request the display never took is not followed by a read, whose
// reply would answer an earlier request.
// `unacknowledged`, when given, counts the writes the display did not take
// (tries included): a display that was off or away for a moment.
int32_t ExchangeWithDisplay(LinkClock& clock, int32_t handle, uint8_t* bytes, uint8_t length, uint8_t* replyLength,
                            uint32_t* unacknowledged = nullptr);
uint32_t PumpedDelay(uint32_t ms);

// Where the display of `handle` is connected: its bus or simulated section,
// as the helper library tells it; its handle when the library cannot tell.
std::string DisplayLocation(int32_t handle);

// The program is ending (Exit, a termination signal, the end of the session):
// from now on no transfer reaches a display and every PumpedDelay returns at
// once, so a running automatic loop reaches the top of its turn without
// sending anything more. StartMonitorLink lifts it.
void StopLinkTraffic();
bool LinkTrafficStopped();

// How PumpedDelay lets the interface handle its events. With an event wait in
// place (the tray program's event loop) it waits there until the deadline or
// the next events, whichever come first, and waits again for what is left.
// Without one (ltkctl, tests on a fake clock) it sleeps in 2 ms steps and runs
// the process-messages hook on every other step; nullptr handles nothing.
using ProcessMessagesHook = void (*)();
void SetProcessMessagesHook(ProcessMessagesHook hook);
// Waits at most `ms` (> 0) milliseconds in the event loop, handling the
// events that arrive; may return earlier, once it has handled some.
using EventWaitHook = void (*)(uint32_t ms);
void SetEventWaitHook(EventWaitHook hook);
