/*
 * Answers the monitor link's library calls from a list of made-up displays. The entry points are
 * plain static functions, so they reach the one live instance through a static pointer that the
 * constructor sets and the destructor clears. Enumeration hands out handles counted up from
 * `handleBase`, and every later call turns its handle back into an index. A sensor reading takes
 * two calls: Write notes the channel asked for under the handle, and Read answers it from the
 * display's light and forgets it. Matrix and VCP writes are recognised by length and leading bytes
 * and kept for the tests.
 */
#include "FakeDisplayBus.h"

#include <algorithm>
#include <cstring>

FakeDisplayBus* FakeDisplayBus::current_ = nullptr;

namespace {
// A base block of 128 bytes and one extension block. ReadEdid copies all of it, so the caller's
// buffer must hold 256 bytes.
constexpr int kEdidSize = 256;
constexpr int kDescriptorOffsets[] = {54, 72, 90, 108};

// The tag goes in byte 3 of the descriptor and the text in bytes 5 to 17. "SN0001" becomes its 6
// characters, one line feed and 6 spaces; a text of 13 characters or more fills the field without
// a line feed, and the rest is cut off.
void PutDescriptorText(std::vector<uint8_t>& edid, int offset, uint8_t tag, const std::string& text) {
    edid[size_t(offset + 3)] = tag;
    for (int i = 0; i < 13; ++i) {
        uint8_t byte = 0x20;
        if (i < int(text.size()))
            byte = uint8_t(text[size_t(i)]);
        else if (i == int(text.size()))
            byte = 0x0A;
        edid[size_t(offset + 5 + i)] = byte;
    }
}
}  // namespace

FakeDisplayBus::FakeDisplayBus() {
    api_ = DdcApi{&Init, &Option, &First, &Next, &ReadEdid, &Write, &Read, &Install, &Deinit, nullptr};
    // Set before the table is handed over, because the entry points use the pointer without
    // checking it.
    current_ = this;
    SetDdcApi(&api_);
}

FakeDisplayBus::~FakeDisplayBus() {
    // The reverse order of the constructor: the table is withdrawn first. Keepers must have
    // stopped calling by then, as a late call would find no instance.
    SetDdcApi(nullptr);
    current_ = nullptr;
}

std::vector<uint8_t> FakeDisplayBus::EdidOf(const FakeDisplay& display) {
    std::vector<uint8_t> edid(kEdidSize, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(edid.data(), header, 8);
    // Packs three letters into 5 bits each, A as 1. For "VLK" they are 22, 12 and 11, which makes
    // 0x598B, stored high byte first as 59 8B.
    const auto letter = [&](int i) { return uint16_t((display.manufacturer[size_t(i)] - 0x40) & 0x1F); };
    const uint16_t id = uint16_t((letter(0) << 10) | (letter(1) << 5) | letter(2));
    edid[8] = uint8_t(id >> 8);
    edid[9] = uint8_t(id & 0xFF);
    // Unlike the maker's id, the product code is stored low byte first: 0x2701 becomes 01 27.
    edid[10] = uint8_t(display.productCode & 0xFF);
    edid[11] = uint8_t(display.productCode >> 8);
    PutDescriptorText(edid, kDescriptorOffsets[2], 0xFF, display.serial);
    PutDescriptorText(edid, kDescriptorOffsets[3], 0xFC, display.name);
    return edid;
}

size_t FakeDisplayBus::MatrixCount() const {
    return Locked([this] { return matrices.size(); });
}
// Returns a copy made under the lock, so a keeper that appends meanwhile can't disturb the
// caller's loop.
std::vector<std::array<uint16_t, 9>> FakeDisplayBus::Matrices() const {
    return Locked([this] { return matrices; });
}
std::optional<FakeDisplayBus::Matrix> FakeDisplayBus::LastMatrix() const {
    return Locked([this]() -> std::optional<Matrix> {
        if (matrices.empty()) return std::nullopt;
        return Rows(matrices.back());
    });
}
std::vector<int32_t> FakeDisplayBus::MatrixHandles() const {
    return Locked([this] { return matrixHandles; });
}
std::vector<std::vector<uint8_t>> FakeDisplayBus::VcpWrites() const {
    return Locked([this] { return vcpWrites; });
}
int FakeDisplayBus::SensorReads() const {
    return Locked([this] { return sensorReads; });
}
int FakeDisplayBus::SensorQueries() const {
    return Locked([this] { return sensorQueries; });
}
int FakeDisplayBus::Enumerations() const {
    return Locked([this] { return enumerations; });
}
int FakeDisplayBus::Writes() const {
    return Locked([this] { return writes; });
}
// Everything done in one call appears to the keepers at once: new handles together with a new
// serial number, never one without the other.
void FakeDisplayBus::Change(const std::function<void()>& change) {
    Locked([&] {
        change();
        return 0;
    });
}

// Turns the column order of the wire into rows: sent[1] is row 1 of column 0, and sent[3] is row 0
// of column 1.
FakeDisplayBus::Matrix FakeDisplayBus::Rows(const std::array<uint16_t, 9>& sent) {
    Matrix rows{};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) rows[size_t(r)][size_t(c)] = sent[size_t(c * 3 + r)];
    return rows;
}

// Call with the lock held, and use the pointer only while holding it. A handle from before a
// re-plug gives null: with `handleBase` at 200, handle 100 has index -100.
const FakeDisplay* FakeDisplayBus::DisplayOf(int32_t handle) const {
    const int index = handle - handleBase;
    return index >= 0 && index < int(displays.size()) ? &displays[size_t(index)] : nullptr;
}

int32_t FakeDisplayBus::Init() { return 0; }
int32_t FakeDisplayBus::Option(int32_t, int32_t) { return 0; }
int32_t FakeDisplayBus::Install(int32_t, int32_t) { return 0; }
int32_t FakeDisplayBus::Deinit() { return 0; }

int32_t FakeDisplayBus::First(int32_t* handle) {
    const std::lock_guard<std::recursive_mutex> lock(current_->mutex_);
    ++current_->enumerations;
    current_->enumerated_ = 0;
    // Next takes the same lock again, which works because the mutex is recursive. With no
    // displays, First thus returns the end code of Next.
    return Next(handle);
}

int32_t FakeDisplayBus::Next(int32_t* handle) {
    const std::lock_guard<std::recursive_mutex> lock(current_->mutex_);
    // Any result but 0 ends the enumeration. Displays that don't answer are still listed, since
    // `answers` isn't looked at here.
    if (current_->enumerated_ >= int(current_->displays.size())) return 0x1008;
    *handle = current_->handleBase + current_->enumerated_++;
    return 0;
}

int32_t FakeDisplayBus::ReadEdid(int32_t handle, uint8_t* buffer) {
    const std::lock_guard<std::recursive_mutex> lock(current_->mutex_);
    const int index = handle - current_->handleBase;
    if (index < 0 || index >= int(current_->displays.size())) return 0x1002;
    const std::vector<uint8_t> edid = EdidOf(current_->displays[size_t(index)]);
    std::memcpy(buffer, edid.data(), edid.size());
    return 0;
}

int32_t FakeDisplayBus::Write(int32_t handle, const uint8_t* body, uint8_t length) {
    FakeDisplayBus& bus = *current_;
    const std::lock_guard<std::recursive_mutex> lock(bus.mutex_);
    // Counted before the outcome is known, so writes that fail are included.
    ++bus.writes;
    const bool sensorQuery = length == 6 && body[0] == 0x01 && body[1] == 0xFE && body[2] == 0x0C;
    bus.sensorQueries += sensorQuery ? 1 : 0;
    const FakeDisplay* display = bus.DisplayOf(handle);
    if (display == nullptr || !display->answers) {
        // Drops an older query too, so that a read after a failed write can't be given the reply
        // to an earlier question.
        bus.pendingChannels_.erase(handle);
        return 0x1004;
    }
    if (sensorQuery) {
        // A new query replaces one still unanswered: each handle has at most one open.
        bus.pendingChannels_[handle] = body[5];
    } else if (length == 23 && body[0] == 0x03 && body[1] == 0xFE && body[2] == 0x08) {
        // The 23 bytes are 5 of header and 9 values of two bytes, high byte first: 04 00 is 1024.
        std::array<uint16_t, 9> sent{};
        for (int i = 0; i < 9; ++i) sent[size_t(i)] = uint16_t((body[5 + 2 * i] << 8) | body[6 + 2 * i]);
        bus.matrices.push_back(sent);
        bus.matrixHandles.push_back(handle);
    } else if (length == 4 && body[0] == 0x03) {
        bus.vcpWrites.emplace_back(body, body + length);
    }
    return 0;
}

int32_t FakeDisplayBus::Read(int32_t handle, uint8_t* buffer, uint8_t* length) {
    FakeDisplayBus& bus = *current_;
    const std::lock_guard<std::recursive_mutex> lock(bus.mutex_);
    const FakeDisplay* display = bus.DisplayOf(handle);
    const auto pending = bus.pendingChannels_.find(handle);
    if (pending == bus.pendingChannels_.end() || display == nullptr || !display->answers) return 0x1004;
    const int channel = pending->second;
    // The query stays open and the read isn't counted, so the numbers given to the callbacks skip
    // silent channels.
    if (channel == display->silentChannel) return 0x1004;
    const int number = bus.sensorReads++;
    // Runs before the light is read, so a light changed in the callback already shows in this
    // reply. The callback must not add or remove displays, because `display` points into that
    // list.
    if (bus.onSensorRead) bus.onSensorRead(number);
    // A failure made here uses up its number but leaves the query open, so a second read can
    // succeed without a new query.
    if (bus.failSensorRead && bus.failSensorRead(number)) return 0x1004;
    const SensorReading& light = display->light;
    const int32_t counts[4] = {light.red, light.green, light.blue, light.white};
    // The channel indexes this table directly, so a query must name 0 to 3. The count goes out low
    // byte first: 1436 is 0x059C, sent as 9C 05.
    const int32_t count = counts[channel];
    // The sensor reply names its channel (byte 6).
    const uint8_t reply[10] = {
        0x6E, 0x87, 0x02, 0x00, 0xFE, 0x0C, uint8_t(channel), uint8_t(count & 0xFF), uint8_t((count >> 8) & 0xFF),
        0x00};
    // On entry `length` is the room in the buffer, on return the number of bytes copied; a buffer
    // under 10 bytes gets a shortened reply.
    std::memcpy(buffer, reply, std::min<size_t>(*length, sizeof reply));
    *length = uint8_t(std::min<size_t>(*length, sizeof reply));
    // One query earns one reply: another read without a new query fails.
    bus.pendingChannels_.erase(pending);
    return 0;
}
