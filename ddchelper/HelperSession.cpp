#include "HelperSession.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include "DDCHelper.h"
#include "DdcFraming.h"
#include "EdidReader.h"
#include "Hex.h"

namespace {

// Handles look like nothing else a caller holds: never 0 or -1, never small.
constexpr int32_t FirstHandle = 0x4C540001;

std::string HandleText(int32_t handle) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(handle));
    return text;
}

int32_t ReplyResult(ddcci::ReplyStatus status) {
    switch (status) {
    case ddcci::ReplyStatus::Ok:
        return DDCHELPER_OK;
    case ddcci::ReplyStatus::BadSource:
        return DDCHELPER_ERR_REPLY;
    case ddcci::ReplyStatus::BadLength:
        return DDCHELPER_ERR_LENGTH;
    case ddcci::ReplyStatus::BadChecksum:
        return DDCHELPER_ERR_CHECKSUM;
    case ddcci::ReplyStatus::NullMessage:
        return DDCHELPER_ERR_NAK;
    }
    return DDCHELPER_ERR_INTERNAL;
}

}  // namespace

const char* ResultName(int32_t code) {
    switch (code) {
    case DDCHELPER_OK:
        return "ok";
    case DDCHELPER_ERR_NOT_INITIALISED:
        return "not initialised";
    case DDCHELPER_ERR_BAD_HANDLE:
        return "bad handle";
    case DDCHELPER_ERR_ARGUMENT:
        return "bad argument";
    case DDCHELPER_ERR_BUS:
        return "bus transfer failed";
    case DDCHELPER_ERR_CHECKSUM:
        return "bad reply checksum";
    case DDCHELPER_ERR_LENGTH:
        return "bad reply length";
    case DDCHELPER_ERR_NAK:
        return "null message";
    case DDCHELPER_ERR_NO_MORE:
        return "no more displays";
    case DDCHELPER_ERR_UNSUPPORTED:
        return "unsupported";
    case DDCHELPER_ERR_REPLY:
        return "reply not from a display";
    case DDCHELPER_ERR_NO_EDID:
        return "no EDID";
    case DDCHELPER_ERR_PERMISSION:
        return "not permitted";
    case DDCHELPER_ERR_INTERNAL:
        return "internal error";
    case DDCHELPER_ERR_GONE:
        return "display gone";
    }
    return "unknown";
}

HelperSession::HelperSession(std::unique_ptr<DisplayBackend> backend, size_t logRotateAt)
    : backend_(std::move(backend)), log_(logRotateAt), nextHandle_(FirstHandle) {}

void HelperSession::Log(const char* operation, int32_t handle, const std::string& detail, int32_t result) {
    if (!log_.IsOpen()) return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<uint32_t>(result));
    std::string line = std::string(operation) + " handle=" + (handle ? HandleText(handle) : std::string("-"));
    if (!detail.empty()) line += " [" + detail + "]";
    line += " -> " + std::string(result == DDCHELPER_OK ? "0" : code) + " (" + ResultName(result) + ")";
    log_.Write(line);
}

int32_t HelperSession::EnableLog(const char* path, int32_t enable) {
    if (!enable) {
        log_.Close();
        return DDCHELPER_OK;
    }
    if (!path || !*path) return DDCHELPER_ERR_ARGUMENT;
    log_.Open(path);
    Log("EnableLog", 0, path, DDCHELPER_OK);
    return DDCHELPER_OK;
}

int32_t HelperSession::SetLibraryOption(int32_t option, int32_t value) {
    std::lock_guard<std::mutex> hold(tableLock_);
    options_[option] = value;
    Log("SetLibraryOption", 0, std::to_string(option) + " = " + std::to_string(value), DDCHELPER_OK);
    return DDCHELPER_OK;
}

std::optional<int32_t> HelperSession::LibraryOption(int32_t option) const {
    std::lock_guard<std::mutex> hold(tableLock_);
    const auto it = options_.find(option);
    if (it == options_.end()) return std::nullopt;
    return it->second;
}

int32_t HelperSession::HandleFor(const std::string& display) {
    auto [it, added] = handles_.emplace(display, nextHandle_);
    if (added) ++nextHandle_;
    return it->second;
}

std::optional<std::string> HelperSession::NameOf(int32_t handle) const {
    for (const auto& [display, h] : handles_) {
        if (h == handle) return display;
    }
    return std::nullopt;
}

std::optional<std::string> HelperSession::DisplayOf(int32_t handle) const {
    if (std::find(scan_.begin(), scan_.end(), handle) == scan_.end()) return std::nullopt;
    return NameOf(handle);
}

// A handle keeps its display (bus or section) across scans: its name is
// where it is connected, also once it is gone.
int32_t HelperSession::DisplayLocation(int32_t handle, char* buffer, int32_t size) const {
    if (buffer == nullptr || size < 1) return DDCHELPER_ERR_ARGUMENT;
    std::lock_guard<std::mutex> hold(tableLock_);
    const std::optional<std::string> display = NameOf(handle);
    if (!display) return DDCHELPER_ERR_BAD_HANDLE;
    const size_t length = std::min(display->size(), size_t(size) - 1);
    std::memcpy(buffer, display->data(), length);
    buffer[length] = '\0';
    return DDCHELPER_OK;
}

int32_t HelperSession::EnumGetFirst(int32_t* handle) {
    if (!handle) return DDCHELPER_ERR_ARGUMENT;
    // Scanned without the table: a scan may probe buses, and transfers on
    // the displays found before go on meanwhile.
    const std::vector<std::string> displays = backend_->Enumerate();
    std::lock_guard<std::mutex> hold(tableLock_);
    scan_.clear();
    for (const std::string& display : displays) scan_.push_back(HandleFor(display));
    next_ = 0;
    return NextDisplay("EnumGetFirst", handle);
}

int32_t HelperSession::EnumGetNext(int32_t* handle) {
    if (!handle) return DDCHELPER_ERR_ARGUMENT;
    std::lock_guard<std::mutex> hold(tableLock_);
    return NextDisplay("EnumGetNext", handle);
}

int32_t HelperSession::NextDisplay(const char* operation, int32_t* handle) {
    if (next_ >= scan_.size()) {
        Log(operation, 0, {}, DDCHELPER_ERR_NO_MORE);
        return DDCHELPER_ERR_NO_MORE;
    }
    *handle = scan_[next_++];
    Log(operation, *handle, DisplayOf(*handle).value_or(""), DDCHELPER_OK);
    return DDCHELPER_OK;
}

BusLease HelperSession::BusOf(int32_t handle, int32_t* result) {
    std::optional<std::string> display;
    {
        std::lock_guard<std::mutex> hold(tableLock_);
        display = DisplayOf(handle);
    }
    if (!display) {
        *result = DDCHELPER_ERR_BAD_HANDLE;
        return {};
    }
    BusLease bus = backend_->Open(*display);
    *result = bus ? DDCHELPER_OK : DDCHELPER_ERR_GONE;
    return bus;
}

int32_t HelperSession::TransferResult(int error, BusLease& bus) {
    if (error != -ENODEV) return DDCHELPER_ERR_BUS;
    bus.Close();
    return DDCHELPER_ERR_GONE;
}

int32_t HelperSession::ReadEdid(int32_t handle, uint8_t* buffer) {
    int32_t result = DDCHELPER_ERR_ARGUMENT;
    std::array<uint8_t, EdidReadSize> edid{};
    BusLease bus = buffer ? BusOf(handle, &result) : BusLease();
    if (bus) result = ReadEdidBlocks(*bus, edid);
    if (buffer && result == DDCHELPER_OK) std::copy(edid.begin(), edid.end(), buffer);
    Log("ReadEDID", handle, result == DDCHELPER_OK ? ltk::HexBytes(std::span(edid).first(16)) + " ..." : "", result);
    return result;
}

int32_t HelperSession::Write(int32_t handle, const uint8_t* body, uint8_t length) {
    if (!body || length == 0 || length > ddcci::MaxBodyLength) {
        Log("DDCCIWrite", handle, {}, DDCHELPER_ERR_ARGUMENT);
        return DDCHELPER_ERR_ARGUMENT;
    }
    const std::span<const uint8_t> message(body, length);
    int32_t result;
    BusLease bus = BusOf(handle, &result);
    if (bus) {
        const int error = bus->Write(ddcci::DdcCiAddress, ddcci::EncodeHostMessage(message));
        if (error < 0) result = TransferResult(error, bus);
    }
    Log("DDCCIWrite", handle, ltk::HexBytes(message), result);
    return result;
}

int32_t HelperSession::Read(int32_t handle, uint8_t* buffer, uint8_t* length) {
    if (!buffer || !length || *length == 0) {
        Log("DDCCIRead", handle, {}, DDCHELPER_ERR_ARGUMENT);
        return DDCHELPER_ERR_ARGUMENT;
    }
    int32_t result;
    BusLease bus = BusOf(handle, &result);
    std::vector<uint8_t> raw(ReplyReadSize);
    size_t frameLength = 0;
    if (bus) {
        const int n = bus->Read(ddcci::DdcCiAddress, raw);
        if (n < 0) {
            result = TransferResult(n, bus);
            raw.clear();
        } else {
            raw.resize(std::min(raw.size(), static_cast<size_t>(n)));
            result = ReplyResult(ddcci::CheckReply(raw, &frameLength));
        }
    }
    if (result == DDCHELPER_OK) {
        const size_t delivered = std::min<size_t>(frameLength, *length);
        std::copy_n(raw.begin(), delivered, buffer);
        *length = static_cast<uint8_t>(delivered);
        raw.resize(frameLength);
    } else {
        raw.resize(std::min<size_t>(raw.size(), 12));  // enough to see what came back
    }
    Log("DDCCIRead", handle, ltk::HexBytes(raw), result);
    return result;
}

int32_t HelperSession::InstallDriver(int32_t flags, int32_t mode) {
    const int32_t result = backend_->InstallDriver(flags, mode);
    Log("InstallDriver", 0, std::to_string(flags) + ", " + std::to_string(mode), result);
    return result;
}

int32_t HelperSession::UninstallDriver() {
    const int32_t result = backend_->UninstallDriver();
    Log("UninstallDriver", 0, {}, result);
    return result;
}
