#include "FakeDdcLibrary.h"

#include <cstring>
#include <memory>

#include "DDCHelper.h"
#include "DdcApi.h"
#include "DynamicLibrary.h"
#include "LinkClock.h"

namespace {

std::unique_ptr<FakeDdcLibrary> gFake;

int32_t Init() { return gFake->InitDDCHelper(); }
int32_t Option(int32_t o, int32_t v) { return gFake->SetLibraryOption(o, v); }
int32_t First(int32_t* h) { return gFake->EnumGetFirst(h); }
int32_t Next(int32_t* h) { return gFake->EnumGetNext(h); }
int32_t Edid(int32_t h, uint8_t* b) { return gFake->ReadEDID(h, b); }
int32_t Write(int32_t h, const uint8_t* b, uint8_t n) { return gFake->DDCCIWrite(h, b, n); }
int32_t Read(int32_t h, uint8_t* b, uint8_t* n) { return gFake->DDCCIRead(h, b, n); }
int32_t Install(int32_t f, int32_t m) { return gFake->InstallDriver(f, m, false); }
int32_t InstallByName(int32_t f, int32_t m) { return gFake->InstallDriver(f, m, true); }
int32_t Deinit() { return gFake->DeinitDDCHelper(); }
void* Open(const char* p) { return gFake->Open(p); }
void* Symbol(void* l, const char* n) { return gFake->Symbol(l, n); }
void Close(void* l) { gFake->Close(l); }

const DdcApi kFakeApi = {Init, Option, First, Next, Edid, Write, Read, Install, Deinit, nullptr};
const DynamicLoader kFakeLoader = {Open, Symbol, Close};
int gLibraryToken;

constexpr uint8_t kSensorQuery[] = {0x01, 0xFE, 0x0C, 0x00, 0x02};

// The sensor channel a message asks for, or -1.
int SensorChannel(const std::vector<uint8_t>& message) {
    if (message.size() != 6 || std::memcmp(message.data(), kSensorQuery, 5) != 0) return -1;
    return message[5] < 4 ? message[5] : -1;
}

}  // namespace

FakeDdcLibrary& FakeDdcLibrary::Install(LinkClock* clock) {
    gFake = std::make_unique<FakeDdcLibrary>();
    gFake->clock_ = clock;
    SetDdcApi(&kFakeApi);
    SetDynamicLoader(&kFakeLoader);
    return *gFake;
}

void FakeDdcLibrary::Uninstall() {
    SetDdcApi(nullptr);
    SetDynamicLoader(nullptr);
    gFake.reset();
}

FakeDdcLibrary::Call& FakeDdcLibrary::Record(const std::string& name, int32_t handle) {
    Call call;
    call.name = name;
    call.handle = handle;
    call.tick = clock_ ? clock_->TickCount() : 0;
    calls.push_back(call);
    return calls.back();
}

int FakeDdcLibrary::Count(const std::string& name) const {
    int n = 0;
    for (const Call& c : calls) n += c.name == name;
    return n;
}

std::vector<FakeDdcLibrary::Call> FakeDdcLibrary::Writes() const {
    std::vector<Call> writes;
    for (const Call& c : calls) {
        if (c.name == "DDCCIWrite") writes.push_back(c);
    }
    return writes;
}

std::vector<std::string> FakeDdcLibrary::Names() const {
    std::vector<std::string> names;
    for (const Call& c : calls) names.push_back(c.name);
    return names;
}

int32_t FakeDdcLibrary::InitDDCHelper() {
    Record("InitDDCHelper");
    return DDCHELPER_OK;
}

int32_t FakeDdcLibrary::SetLibraryOption(int32_t option, int32_t value) {
    Record("SetLibraryOption");
    optionsSet.emplace_back(option, value);
    return DDCHELPER_OK;
}

int32_t FakeDdcLibrary::EnumGetFirst(int32_t* handle) {
    Record("EnumGetFirst");
    nextHandle_ = 0;
    if (installs_ < installsBeforeDisplays || handles.empty()) return DDCHELPER_ERR_NO_MORE;
    *handle = handles[nextHandle_++];
    return DDCHELPER_OK;
}

int32_t FakeDdcLibrary::EnumGetNext(int32_t* handle) {
    Record("EnumGetNext");
    if (nextHandle_ == 0 || nextHandle_ >= handles.size()) return DDCHELPER_ERR_NO_MORE;
    *handle = handles[nextHandle_++];
    return DDCHELPER_OK;
}

int32_t FakeDdcLibrary::ReadEDID(int32_t handle, uint8_t* buffer) {
    Record("ReadEDID", handle);
    const auto found = edids.find(handle);
    if (found == edids.end() || buffer == nullptr) return DDCHELPER_ERR_BAD_HANDLE;
    std::memcpy(buffer, found->second.data(), found->second.size());
    return DDCHELPER_OK;
}

int32_t FakeDdcLibrary::DDCCIWrite(int32_t handle, const uint8_t* body, uint8_t length) {
    Call& call = Record("DDCCIWrite", handle);
    call.bytes.assign(body, body + length);
    lastWrite_[handle] = call.bytes;
    int32_t result = DDCHELPER_OK;
    if (!writeResults.empty()) {
        result = writeResults.front();
        writeResults.pop_front();
    }
    if (result == DDCHELPER_OK) lastTaken_[handle] = call.bytes;
    return result;
}

int32_t FakeDdcLibrary::DDCCIRead(int32_t handle, uint8_t* buffer, uint8_t* length) {
    Call& call = Record("DDCCIRead", handle);
    call.replyCapacity = *length;
    int32_t result = DDCHELPER_OK;
    if (!readResults.empty()) {
        result = readResults.front();
        readResults.pop_front();
    }
    const int channel = SensorChannel(lastWrite_[handle]);
    if (result == DDCHELPER_OK && channel >= 0 && channelReadFailures[channel] > 0) {
        --channelReadFailures[channel];
        result = DDCHELPER_ERR_BUS;
    }
    if (result != DDCHELPER_OK) {
        *length = 0;  // a failed read tells nothing about the length
        return result;
    }
    if (reply) return reply(buffer, length);
    // The sensor reply frame, naming its channel, delivered as far as the
    // caller allows. The display answers the last request it took: a write
    // that failed leaves the answer to the one before.
    const int answered = SensorChannel(lastTaken_[handle]);
    const uint16_t count = answered >= 0 ? sensorCounts[answered] : 0;
    const uint8_t frame[10] = {0x6E,
                               0x87,
                               0x02,
                               0x00,
                               0xFE,
                               0x0C,
                               static_cast<uint8_t>(answered >= 0 ? answered : 0xFF),
                               static_cast<uint8_t>(count & 0xFF),
                               static_cast<uint8_t>(count >> 8),
                               0x00};
    const uint8_t n = *length < sizeof frame ? *length : sizeof frame;
    std::memcpy(buffer, frame, n);
    *length = n;
    return DDCHELPER_OK;
}

int32_t FakeDdcLibrary::InstallDriver(int32_t flags, int32_t mode, bool byName) {
    Record(byName ? "InstallDriver(dlopen)" : "InstallDriver");
    installArguments.emplace_back(flags, mode);
    ++installs_;
    return DDCHELPER_OK;
}

int32_t FakeDdcLibrary::DeinitDDCHelper() {
    Record("DeinitDDCHelper");
    return DDCHELPER_OK;
}

void* FakeDdcLibrary::Open(const char* path) {
    const std::string name = path;
    opened.push_back(name);
    const bool beside = name.find('/') != std::string::npos;
    if (name.size() < 15 || name.compare(name.size() - 15, 15, "libDDCHelper.so") != 0) return nullptr;
    if (beside ? !libraryBesideProgram : !libraryByName) return nullptr;
    return &gLibraryToken;
}

void* FakeDdcLibrary::Symbol(void* library, const char* name) {
    if (library != &gLibraryToken || !exportsInstallDriver) return nullptr;
    if (std::strcmp(name, "InstallDriver") != 0) return nullptr;
    return reinterpret_cast<void*>(&InstallByName);
}

void FakeDdcLibrary::Close(void* library) {
    if (library == &gLibraryToken) ++closed;
}

std::array<uint8_t, 256> EdidWithName(const std::string& name) {
    std::array<uint8_t, 256> edid{};
    constexpr int kAt = 72;
    edid[kAt + 3] = 0xFC;
    size_t j = 0;
    for (; j < name.size() && j < 13; ++j) edid[kAt + 5 + j] = static_cast<uint8_t>(name[j]);
    if (j < 13) edid[kAt + 5 + j++] = 0x0A;
    for (; j < 13; ++j) edid[kAt + 5 + j] = 0x20;
    return edid;
}
