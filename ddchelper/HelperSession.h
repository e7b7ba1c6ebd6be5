#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DisplayBackend.h"
#include "TrafficLog.h"

// Everything between InitDDCHelper and DeinitDDCHelper: the display backend,
// the handles given out, the log and the options. Each operation returns a
// DDCHELPER_* code and matches one C entry point. Operations may come from
// several threads at once: transfers on different displays go on side by
// side, those on one display one after the other, each logged while it
// holds the display's bus (so a handle's lines keep the wire's order). The
// enumeration has one cursor: EnumGetFirst and its EnumGetNext calls belong
// to one thread at a time.
class HelperSession {
public:
    explicit HelperSession(std::unique_ptr<DisplayBackend> backend, size_t logRotateAt = TrafficLog::DefaultRotateAt);

    int32_t EnableLog(const char* path, int32_t enable);
    int32_t SetLibraryOption(int32_t option, int32_t value);
    int32_t EnumGetFirst(int32_t* handle);
    int32_t EnumGetNext(int32_t* handle);
    int32_t ReadEdid(int32_t handle, uint8_t* buffer);
    int32_t Write(int32_t handle, const uint8_t* body, uint8_t length);
    int32_t Read(int32_t handle, uint8_t* buffer, uint8_t* length);
    int32_t DisplayLocation(int32_t handle, char* buffer, int32_t size) const;
    int32_t InstallDriver(int32_t flags, int32_t mode);
    int32_t UninstallDriver();

    // The value last set for an option; nullopt when it was never set.
    std::optional<int32_t> LibraryOption(int32_t option) const;

    // Bytes read from 0x37 for one reply: what the longest reply a display
    // sends to our messages needs, the MCCS Get VCP Feature reply (source,
    // length, eight body bytes, checksum), whatever room the caller has.
    // Bytes past a reply carry nothing but hold the bus.
    static constexpr size_t ReplyReadSize = 3 + 8;

private:
    // A display given a handle: handle FirstHandle + its index in known_.
    // Its name never changes, and an entry is never removed, so a name may
    // be used without the table's lock once found.
    struct KnownDisplay {
        std::string name;
        bool inScan = false;  // found by the last scan
    };
    // What a log line shows beside the operation and handle: a text, or
    // bytes in hex (with " ..." after them when they are the first of more).
    struct LogDetail {
        LogDetail() = default;
        LogDetail(std::string_view text) : text(text) {}
        LogDetail(std::span<const uint8_t> bytes, bool more = false) : bytes(bytes), more(more) {}
        std::string_view text;
        std::span<const uint8_t> bytes;
        bool more = false;
    };

    int32_t HandleFor(const std::string& display);
    int32_t NextDisplay(const char* operation, int32_t* handle);
    // The entry of a handle ever given out; nullptr for any other value.
    const KnownDisplay* Known(int32_t handle) const;
    // The bus of a handle's display from the last scan, held until the lease
    // goes, and the code for a call that cannot reach it (bad handle, or the
    // bus is gone). One look-up of the table.
    BusLease BusOf(int32_t handle, int32_t* result);
    // A transfer's -errno as a result code; a vanished bus is let go.
    static int32_t TransferResult(int error, BusLease& bus);
    // Formatted only while the log is open. A failed call's line is written
    // at once, with those before it.
    void Log(const char* operation, int32_t handle, const LogDetail& detail, int32_t result);

    std::unique_ptr<DisplayBackend> backend_;
    TrafficLog log_;
    mutable std::mutex tableLock_;  // guards the members below; never held across a transfer
    std::map<int32_t, int32_t> options_;
    std::deque<KnownDisplay> known_;  // stays across scans; grows at the back only
    std::vector<int32_t> scan_;       // handles of the last scan, in order
    size_t next_ = 0;                 // index in scan_ of EnumGetNext's display
};

// The result code's short name for the log.
const char* ResultName(int32_t code);
