#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DdcApi.h"
#include "LinkClock.h"
#include "SensorReading.h"

// A display as the fake helper library shows it.
struct FakeDisplay {
    std::string manufacturer = "VLK";  // three letters A-Z
    uint16_t productCode = 0x2701;
    std::string name = "Velk LTK27";
    std::string serial = "SN0001";
    SensorReading light{1436, 1249, 677, 254};
    // false: switched off, every DDC/CI write and read fails (its EDID still reads).
    bool answers = true;
    // A sensor channel (0 R, 1 G, 2 B, 3 W) whose queries are never answered
    // while the rest is; -1 none.
    int silentChannel = -1;
};

// A fake helper library behind the monitor link's DdcApi table: displays with
// EDIDs, sensor replies from their light, failures on demand, and a record of
// every matrix and VCP write. One instance at a time.
//
// The keepers call it from their own threads: every library entry point runs
// under one lock, and so do the locked readers below and Change(). The public
// members are for a test on one thread (or while no keeper runs); the
// callbacks run under the lock, on the keeper's thread.
class FakeDisplayBus {
public:
    FakeDisplayBus();
    ~FakeDisplayBus();

    using Matrix = std::array<std::array<uint16_t, 3>, 3>;

    // What the displays received so far, read under the lock.
    size_t MatrixCount() const;
    std::vector<std::array<uint16_t, 9>> Matrices() const;
    // The last matrix, as rows r, elements c; nullopt before the first.
    std::optional<Matrix> LastMatrix() const;
    std::vector<int32_t> MatrixHandles() const;
    std::vector<std::vector<uint8_t>> VcpWrites() const;
    int SensorReads() const;
    int SensorQueries() const;
    int Enumerations() const;
    int Writes() const;
    // Runs `change` (of the displays, the handles or the callbacks) under the lock.
    void Change(const std::function<void()>& change);

    std::vector<FakeDisplay> displays;
    // Whether a sensor read (DDCCIRead of a sensor query) fails, by its
    // 0-based number counted over the whole test, retries included.
    std::function<bool(int readNumber)> failSensorRead;
    // Called before every sensor reply with the read's number.
    std::function<void(int readNumber)> onSensorRead;

    // Handle of the first display; another value is a re-plug: the old
    // handles are gone.
    int32_t handleBase = 100;
    int enumerations = 0;  // EnumGetFirst calls

    std::vector<std::array<uint16_t, 9>> matrices;  // as sent: column by column
    std::vector<int32_t> matrixHandles;             // the handle each matrix went to
    int sensorQueries = 0;                          // sensor query writes, failed ones included
    std::vector<std::vector<uint8_t>> vcpWrites;
    int sensorReads = 0;
    int writes = 0;

    static std::vector<uint8_t> EdidOf(const FakeDisplay& display);
    // The matrix of rows r, elements c, as the display received it.
    static Matrix Rows(const std::array<uint16_t, 9>& sent);

private:
    const FakeDisplay* DisplayOf(int32_t handle) const;
    template <typename Read>
    auto Locked(Read read) const {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return read();
    }
    // Recursive: a callback may read the bus through the locked readers.
    mutable std::recursive_mutex mutex_;
    static FakeDisplayBus* current_;
    static int32_t Init();
    static int32_t Option(int32_t, int32_t);
    static int32_t First(int32_t* handle);
    static int32_t Next(int32_t* handle);
    static int32_t ReadEdid(int32_t handle, uint8_t* buffer);
    static int32_t Write(int32_t handle, const uint8_t* body, uint8_t length);
    static int32_t Read(int32_t handle, uint8_t* buffer, uint8_t* length);
    static int32_t Install(int32_t, int32_t);
    static int32_t Deinit();

    DdcApi api_;
    int enumerated_ = 0;
    // The sensor channel each handle was last asked for and has not answered
    // yet: keepers of several displays ask at the same time.
    std::map<int32_t, int> pendingChannels_;
};

// Time of the monitor link that passes only when it sleeps, so waits cost
// nothing; `onSleep` sees the time after every sleep.
class FakeLinkClock : public LinkClock {
public:
    FakeLinkClock() { SetLinkClock(this); }
    ~FakeLinkClock() override { SetLinkClock(nullptr); }
    uint32_t TickCount() override { return now; }
    void Sleep(uint32_t ms) override {
        now += ms;
        if (onSleep) onSleep(now);
    }
    uint32_t now = 0;
    std::function<void(uint32_t now)> onSleep;
};
