#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class LinkClock;

// A stand-in for libDDCHelper and for the system's dynamic loader, recording
// every call with the clock's tick. Displays are Velk-like: a sensor query
// (01 FE 0C 00 02 ch) is answered with 6E 87 02 00 FE 0C ch lo hi, the
// channel's count in reply bytes 7 (low) and 8 (high). A display answers the
// last request it took: after a failed write, the one before.
class FakeDdcLibrary {
public:
    // Puts a fresh fake in place of the library and the loader; `clock` stamps
    // the calls.
    static FakeDdcLibrary& Install(LinkClock* clock);
    // Restores the real library and loader.
    static void Uninstall();

    struct Call {
        std::string name;  // entry point; "InstallDriver(dlopen)" for the by-name lookup
        int32_t handle = 0;
        std::vector<uint8_t> bytes;  // a write's body
        uint8_t replyCapacity = 0;   // a read's length as the caller set it
        uint32_t tick = 0;
    };

    // Enumeration: the displays' handles, found once InstallDriver has been
    // called `installsBeforeDisplays` times (either way).
    std::vector<int32_t> handles;
    int installsBeforeDisplays = 1;
    std::map<int32_t, std::array<uint8_t, 256>> edids;

    // Results of DDCCIWrite / DDCCIRead in call order; an empty queue means 0.
    std::deque<int32_t> writeResults;
    std::deque<int32_t> readResults;
    // Failed DDCCIRead calls still to come for a sensor channel's query.
    std::array<int, 4> channelReadFailures{};
    std::array<uint16_t, 4> sensorCounts{};
    // When set, answers every DDCCIRead that the scripts above let succeed,
    // and its result is the read's; else the sensor reply is written.
    std::function<int32_t(uint8_t* buffer, uint8_t* length)> reply;

    // Dynamic loading: where the library can be found, and its entry.
    bool libraryBesideProgram = true;
    bool libraryByName = true;
    bool exportsInstallDriver = true;
    std::vector<std::string> opened;
    int closed = 0;

    std::vector<Call> calls;
    int Count(const std::string& name) const;
    std::vector<Call> Writes() const;
    std::vector<std::string> Names() const;

    // Entry points (public for the C table).
    int32_t InitDDCHelper();
    int32_t SetLibraryOption(int32_t option, int32_t value);
    int32_t EnumGetFirst(int32_t* handle);
    int32_t EnumGetNext(int32_t* handle);
    int32_t ReadEDID(int32_t handle, uint8_t* buffer);
    int32_t DDCCIWrite(int32_t handle, const uint8_t* body, uint8_t length);
    int32_t DDCCIRead(int32_t handle, uint8_t* buffer, uint8_t* length);
    int32_t InstallDriver(int32_t flags, int32_t mode, bool byName);
    int32_t DeinitDDCHelper();
    void* Open(const char* path);
    void* Symbol(void* library, const char* name);
    void Close(void* library);

    std::vector<std::pair<int32_t, int32_t>> optionsSet;
    std::vector<std::pair<int32_t, int32_t>> installArguments;

private:
    Call& Record(const std::string& name, int32_t handle = 0);

    LinkClock* clock_ = nullptr;
    int installs_ = 0;
    size_t nextHandle_ = 0;
    std::map<int32_t, std::vector<uint8_t>> lastWrite_;  // the last message written, taken or not
    std::map<int32_t, std::vector<uint8_t>> lastTaken_;  // the last message the display took
};

// A 256-byte EDID whose name descriptor (tag 0xFC, at offset 72) holds `name`,
// ended by a line feed when shorter than 13 characters.
std::array<uint8_t, 256> EdidWithName(const std::string& name);
