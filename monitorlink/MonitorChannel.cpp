#include "MonitorChannel.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "DDCHelper.h"
#include "DdcApi.h"
#include "DynamicLibrary.h"
#include "LinkClock.h"
#include "LinkTimes.h"

TMonitorTable MonitorTable;
uint8_t* MessageBuffer = nullptr;
uint8_t ReplyLength = 0;
TEDID* MonitorEdid = nullptr;
const int32_t TransferSettleDelay = int32_t(LinkTimes::TransferSettle);
int32_t PumpedDelayDepth = 0;

namespace {

// The reply wait and the pause before a retry are plain sleeps: no
// interface event may run inside them.
constexpr uint32_t kReplyWait = LinkTimes::ReplyWait;
constexpr uint32_t kFailedTransferPause = LinkTimes::FailedTransferPause;
// Without an event wait, PumpedDelay checks the clock after every sleep of
// this length and handles interface events on every other check.
constexpr uint32_t kPumpStep = LinkTimes::PumpStep;

constexpr char kHelperLibraryName[] = "libDDCHelper.so";
constexpr char kInstallDriverEntry[] = "InstallDriver";
const char kSupportedNamePrefix[] = "Velk";

ProcessMessagesHook gProcessMessages = nullptr;
// Read by the threads that keep further displays as well.
std::atomic<bool> gTrafficStopped = false;
EventWaitHook gEventWait = nullptr;

void ReleaseLinkBuffers() {
    delete MonitorEdid;
    MonitorEdid = nullptr;
    delete[] MessageBuffer;
    MessageBuffer = nullptr;
}

// Events handled in a settle pause may start transfers of their own over the
// same buffer (MessageBuffer). This keeps what a transfer left in its reply
// area, and its reply length, across the pause, so that the caller decodes the
// bytes its own transfer received.
class ReplyKeeper {
public:
    // `area` is the number of bytes the read was allowed to fill.
    ReplyKeeper(uint8_t* bytes, uint8_t* replyLength, uint8_t area) : bytes_(bytes), replyLength_(replyLength) {
        if (replyLength_ == nullptr) return;
        savedLength_ = *replyLength_;
        count_ = bytes_ ? std::max(area, savedLength_) : 0;
        if (count_ > 0) std::memcpy(saved_, bytes_, count_);
    }
    ReplyKeeper(const ReplyKeeper&) = delete;
    ReplyKeeper& operator=(const ReplyKeeper&) = delete;
    ~ReplyKeeper() {
        if (replyLength_ == nullptr) return;
        if (count_ > 0) std::memcpy(bytes_, saved_, count_);
        *replyLength_ = savedLength_;
    }

private:
    uint8_t* bytes_;
    uint8_t* replyLength_;
    uint8_t savedLength_ = 0;
    size_t count_ = 0;
    uint8_t saved_[256];
};

class PumpedDelayCount {
public:
    PumpedDelayCount() { ++PumpedDelayDepth; }
    PumpedDelayCount(const PumpedDelayCount&) = delete;
    PumpedDelayCount& operator=(const PumpedDelayCount&) = delete;
    ~PumpedDelayCount() { --PumpedDelayDepth; }
};

}  // namespace

void StartMonitorLink() {
    gTrafficStopped = false;
    ReleaseLinkBuffers();
    MonitorTable = TMonitorTable{};
    ReplyLength = 0;
    MonitorEdid = new TEDID(DDCHELPER_EDID_SIZE);
    MessageBuffer = new uint8_t[MessageBufferSize]();
    CurrentDdcApi().InitDDCHelper();
}

void StopMonitorLink() {
    ReleaseLinkBuffers();
    CurrentDdcApi().DeinitDDCHelper();
}

void EnableLinkLog(const char* path) { EnableLog(path, 1); }

void InstallDriverDynamically() {
    const DynamicLoader& loader = CurrentDynamicLoader();
    // The copy beside the program first, so that an older library elsewhere on
    // the loader's path cannot stand in for ours.
    void* library = nullptr;
    const std::string folder = ExecutableFolder();
    if (!folder.empty()) library = loader.open((folder + kHelperLibraryName).c_str());
    if (library == nullptr) library = loader.open(kHelperLibraryName);
    if (library == nullptr) return;
    using InstallDriverFunction = int32_t (*)(int32_t, int32_t);
    auto install = reinterpret_cast<InstallDriverFunction>(loader.symbol(library, kInstallDriverEntry));
    if (install != nullptr) install(0, 1);
    loader.close(library);
}

int32_t EnumerateMonitors() { return EnumerateDisplays(MonitorTable.handles); }

int32_t EnumerateDisplays(int32_t* handles) {
    const DdcApi& ddc = CurrentDdcApi();
    InstallDriverDynamically();
    ddc.SetLibraryOption(0, 3);
    if (ddc.EnumGetFirst(&handles[0]) != 0) {
        ddc.InstallDriver(0, 1);
        if (ddc.EnumGetFirst(&handles[0]) != 0) return 0;
    }
    // The table has no room past its last slot; a further display is not seen.
    int32_t i = 1;
    while (i < MonitorTableSlots && ddc.EnumGetNext(&handles[i]) == 0) ++i;
    return i;
}

int32_t EnumerateDisplaysAgain(int32_t* handles) {
    const DdcApi& ddc = CurrentDdcApi();
    if (ddc.EnumGetFirst(&handles[0]) != 0) return 0;
    int32_t i = 1;
    while (i < MonitorTableSlots && ddc.EnumGetNext(&handles[i]) == 0) ++i;
    return i;
}

int32_t ReadMonitorEdid(int32_t skip, int32_t handle, uint8_t* buffer) {
    if (skip == 0) CurrentDdcApi().ReadEDID(handle, buffer);
    return 0;
}

int32_t SelectSupportedMonitor(int32_t skip, const int32_t* handles, int32_t count, TEDID* edid) {
    // ReadEDID always fills a full block pair; a smaller record cannot take it.
    const bool usable = edid != nullptr && edid->data != nullptr && edid->length >= DDCHELPER_EDID_SIZE;
    if (skip != 0 || !usable) {
        ReadMonitorEdid(1, -1, usable ? edid->data : nullptr);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        ReadMonitorEdid(0, handles[i], edid->data);
        if (IsSupportedMonitorName(EdidMonitorName(*edid))) return i;
    }
    return -1;
}

bool IsSupportedMonitorName(const std::string& name) { return name.rfind(kSupportedNamePrefix, 0) == 0; }

void ReadEdidAfresh(int32_t handle, TEDID& edid) {
    std::memset(edid.data, 0, size_t(edid.length));
    ReadMonitorEdid(0, handle, edid.data);
}

bool IsKeptDisplay(const TMonitorTable& table, int32_t i, const TEDID& edid) {
    if (i < 0 || i >= table.count || i >= MonitorTableSlots) return false;
    for (int32_t earlier = 0; earlier < i; ++earlier)
        if (table.handles[earlier] == table.handles[i]) return false;
    return IsSupportedMonitorName(EdidMonitorName(edid));
}

void ForEachKeptDisplay(const TMonitorTable& table, const std::function<void(int32_t i, const TEDID& edid)>& kept,
                        const TEDID* selectedEdid) {
    if (table.selected < 0) return;
    TEDID edid(TEDID::FullSize);
    for (int32_t i = table.selected; i < table.count && i < MonitorTableSlots; ++i) {
        const bool known = i == table.selected && selectedEdid != nullptr;
        if (!known) ReadEdidAfresh(table.handles[i], edid);
        const TEDID& read = known ? *selectedEdid : edid;
        if (IsKeptDisplay(table, i, read)) kept(i, read);
    }
}

bool SelectedHandle(int32_t* handle) {
    const int32_t selected = MonitorTable.selected;
    if (selected < 0 || selected >= MonitorTableSlots) {
        *handle = -1;
        return false;
    }
    *handle = MonitorTable.handles[selected];
    return true;
}

int32_t TransferWrite(uint8_t* bytes, uint8_t length) {
    int32_t handle;
    const bool selected = SelectedHandle(&handle);
    return DisplayWrite(selected ? 0 : 1, handle, bytes, length);
}

int32_t TransferWriteRead(uint8_t* bytes, uint8_t length, uint8_t* replyLength) {
    int32_t handle;
    const bool selected = SelectedHandle(&handle);
    return DisplayWriteRead(selected ? 0 : 1, handle, bytes, length, replyLength);
}

int32_t DisplayWrite(int32_t skip, int32_t handle, uint8_t* bytes, uint8_t length) {
    if (gTrafficStopped) return -1;
    int32_t result = 0;
    if (skip == 0) result = CurrentDdcApi().DDCCIWrite(handle, bytes, length);
    PumpedDelay(TransferSettleDelay);
    return result;
}

int32_t DisplayWriteRead(int32_t skip, int32_t handle, uint8_t* bytes, uint8_t length, uint8_t* replyLength) {
    if (gTrafficStopped) return -1;
    int32_t result = 0;
    const uint8_t capacity = replyLength ? *replyLength : 0;
    if (skip == 0) result = ExchangeWithDisplay(CurrentLinkClock(), handle, bytes, length, replyLength);
    {
        const ReplyKeeper keep(bytes, replyLength, capacity);
        PumpedDelay(TransferSettleDelay);
    }
    return result;
}

int32_t ExchangeWithDisplay(LinkClock& clock, int32_t handle, uint8_t* bytes, uint8_t length, uint8_t* replyLength,
                            uint32_t* unacknowledged) {
    const DdcApi& ddc = CurrentDdcApi();
    const uint8_t capacity = replyLength ? *replyLength : 0;
    if (int32_t written = ddc.DDCCIWrite(handle, bytes, length); written != 0) {
        if (unacknowledged) ++*unacknowledged;
        clock.Sleep(kFailedTransferPause);
        written = ddc.DDCCIWrite(handle, bytes, length);
        if (written != 0 && unacknowledged) ++*unacknowledged;
        // The display never took the request: what it holds to be read is
        // the answer to an earlier one (a display keeps its last reply).
        if (written != 0) return written;
    }
    clock.Sleep(kReplyWait);
    int32_t result = ddc.DDCCIRead(handle, bytes, replyLength);
    if (result != 0) {
        clock.Sleep(kFailedTransferPause);
        if (replyLength) *replyLength = capacity;
        result = ddc.DDCCIRead(handle, bytes, replyLength);
    }
    return result;
}

uint32_t PumpedDelay(uint32_t ms) {
    const PumpedDelayCount inProgress;
    LinkClock& clock = CurrentLinkClock();
    const uint32_t start = clock.TickCount();
    uint32_t elapsed = 0;
    if (gEventWait != nullptr) {
        // An early return (events were handled) waits again for the rest;
        // what passed is read after every wait, a stop's included.
        for (elapsed = clock.TickCount() - start; !gTrafficStopped && elapsed < ms; elapsed = clock.TickCount() - start)
            gEventWait(RealMsFor(ms - elapsed));
        return elapsed;
    }
    // Never on the first turn: a short wait returns without running events.
    for (uint32_t turn = 0; !gTrafficStopped && (elapsed = clock.TickCount() - start) < ms; ++turn) {
        if ((turn & 1u) != 0 && gProcessMessages != nullptr) gProcessMessages();
        clock.Sleep(kPumpStep);
    }
    return elapsed;
}

std::string DisplayLocation(int32_t handle) {
    const DdcApi& ddc = CurrentDdcApi();
    char text[256];
    if (ddc.GetDisplayLocation != nullptr && ddc.GetDisplayLocation(handle, text, int32_t(sizeof text)) == 0)
        return text;
    std::snprintf(text, sizeof text, "handle 0x%08X", static_cast<unsigned>(handle));
    return text;
}

void SetProcessMessagesHook(ProcessMessagesHook hook) { gProcessMessages = hook; }

void StopLinkTraffic() { gTrafficStopped = true; }
bool LinkTrafficStopped() { return gTrafficStopped; }

void SetEventWaitHook(EventWaitHook hook) { gEventWait = hook; }
