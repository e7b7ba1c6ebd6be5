/*
 * Turns calls on numeric handles into transfers on a display's bus and logs how they ended. An
 * enumeration gives each name the backend finds a handle through HandleFor, then hands the handles
 * out one by one through NextDisplay. A transfer passes its handle to BusOf, which finds the name
 * under tableLock_, drops the lock and leases the bus from the backend. The transfer's failure
 * becomes a result code, and its log line is written before the lease goes out of scope. Transfers
 * need a handle whose display the last scan found, so EnumGetFirst has to come before them.
 */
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

namespace {

// Handles look like nothing else a caller holds: never 0 or -1, never small.
constexpr int32_t FirstHandle = 0x4C540001;

// The switch has no default, so a compiler can warn when a new status is not handled here; the
// return after it catches a value outside the enumerators.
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

// Gives string literals, so the pointer stays valid for good. A code not listed gives "unknown",
// never null, so Log prints it unchecked.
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
    : backend_(std::move(backend)), log_(logRotateAt) {}

// Builds one line from operation, handle, detail and result. A handle of 0 stands for no display
// and shows as a dash: "UninstallDriver handle=- -> 0 (ok)".
void HelperSession::Log(const char* operation, int32_t handle, const LogDetail& detail, int32_t result) {
    if (!log_.IsOpen()) return;
    // The end of an enumeration is no failure.
    const bool failed = result != DDCHELPER_OK && result != DDCHELPER_ERR_NO_MORE;
    log_.WriteFormatted(
        [&](TrafficLog::Line& line) {
            line.Text(operation).Text(" handle=");
            if (handle != 0) {
                line.Hex32(static_cast<uint32_t>(handle));
            } else {
                line.Char('-');
            }
            // Each LogDetail constructor fills the text or the bytes, not both, so the two calls
            // below need no choice between them.
            if (!detail.text.empty() || !detail.bytes.empty()) {
                line.Text(" [").Text(detail.text).Hex(detail.bytes);
                if (detail.more) line.Text(" ...");
                line.Char(']');
            }
            line.Text(" -> ");
            if (result == DDCHELPER_OK) {
                line.Char('0');
            } else {
                line.Hex16(static_cast<uint32_t>(result));
            }
            line.Text(" (").Text(ResultName(result)).Char(')');
        },
        failed);
}

int32_t HelperSession::EnableLog(const char* path, int32_t enable) {
    // The path is looked at only when enabling, so closing the log accepts a null one.
    if (!enable) {
        log_.Close();
        return DDCHELPER_OK;
    }
    if (!path || !*path) return DDCHELPER_ERR_ARGUMENT;
    log_.Open(path);
    Log("EnableLog", 0, LogDetail(path), DDCHELPER_OK);
    return DDCHELPER_OK;
}

int32_t HelperSession::SetLibraryOption(int32_t option, int32_t value) {
    std::lock_guard<std::mutex> hold(tableLock_);
    options_[option] = value;
    // LogDetail keeps only a view of the text. The temporary string lives until the end of this
    // full expression, so until Log has returned; a LogDetail stored in a variable first would
    // dangle.
    Log("SetLibraryOption", 0, LogDetail(std::to_string(option) + " = " + std::to_string(value)), DDCHELPER_OK);
    return DDCHELPER_OK;
}

std::optional<int32_t> HelperSession::LibraryOption(int32_t option) const {
    std::lock_guard<std::mutex> hold(tableLock_);
    const auto it = options_.find(option);
    if (it == options_.end()) return std::nullopt;
    return it->second;
}

// The caller holds tableLock_. A name seen before gets its old handle back, a new one goes to the
// end of known_: the third distinct display gets index 2 and so handle 0x4C540003.
int32_t HelperSession::HandleFor(const std::string& display) {
    size_t i = 0;
    while (i < known_.size() && known_[i].name != display) ++i;
    if (i == known_.size()) known_.push_back({display});
    return FirstHandle + static_cast<int32_t>(i);
}

const HelperSession::KnownDisplay* HelperSession::Known(int32_t handle) const {
    // Subtracted in 64 bits, as a large negative handle less FirstHandle would overflow int32_t.
    const int64_t i = int64_t(handle) - FirstHandle;
    if (i < 0 || i >= int64_t(known_.size())) return nullptr;
    return &known_[size_t(i)];
}

// A handle keeps its display (bus or section) across scans: its name is
// where it is connected, also once it is gone.
int32_t HelperSession::DisplayLocation(int32_t handle, char* buffer, int32_t size) const {
    // A size of 0 has no room for the terminator, and size_t(size) - 1 below would wrap to a huge
    // length.
    if (buffer == nullptr || size < 1) return DDCHELPER_ERR_ARGUMENT;
    std::lock_guard<std::mutex> hold(tableLock_);
    const KnownDisplay* display = Known(handle);
    if (!display) return DDCHELPER_ERR_BAD_HANDLE;
    // A name too long is cut and still terminated: "/dev/i2c-4" with size 5 gives "/dev", and the
    // result is OK all the same.
    const size_t length = std::min(display->name.size(), size_t(size) - 1);
    std::memcpy(buffer, display->name.data(), length);
    buffer[length] = '\0';
    return DDCHELPER_OK;
}

int32_t HelperSession::EnumGetFirst(int32_t* handle) {
    if (!handle) return DDCHELPER_ERR_ARGUMENT;
    // Scanned without the table: a scan may probe buses, and transfers on
    // the displays found before go on meanwhile.
    const std::vector<std::string> displays = backend_->Enumerate();
    std::lock_guard<std::mutex> hold(tableLock_);
    // A display missing from the new scan keeps its entry and handle, but BusOf refuses it until a
    // later scan finds it again.
    for (KnownDisplay& display : known_) display.inScan = false;
    scan_.clear();
    for (const std::string& display : displays) {
        scan_.push_back(HandleFor(display));
        known_[size_t(scan_.back() - FirstHandle)].inScan = true;
    }
    next_ = 0;
    return NextDisplay("EnumGetFirst", handle);
}

int32_t HelperSession::EnumGetNext(int32_t* handle) {
    if (!handle) return DDCHELPER_ERR_ARGUMENT;
    std::lock_guard<std::mutex> hold(tableLock_);
    return NextDisplay("EnumGetNext", handle);
}

int32_t HelperSession::NextDisplay(const char* operation, int32_t* handle) {
    // The caller holds tableLock_. At the end next_ stays where it is, so further calls keep
    // returning NO_MORE until EnumGetFirst resets it; the caller's handle is left unchanged.
    if (next_ >= scan_.size()) {
        Log(operation, 0, {}, DDCHELPER_ERR_NO_MORE);
        return DDCHELPER_ERR_NO_MORE;
    }
    *handle = scan_[next_++];
    Log(operation, *handle, LogDetail(Known(*handle)->name), DDCHELPER_OK);
    return DDCHELPER_OK;
}

BusLease HelperSession::BusOf(int32_t handle, int32_t* result) {
    const KnownDisplay* display;
    {
        // Guards the look-up and the reading of inScan, which EnumGetFirst rewrites. The pointer
        // stays good after the lock goes, since adding at the back of a deque does not move its
        // elements.
        std::lock_guard<std::mutex> hold(tableLock_);
        display = Known(handle);
        if (display && !display->inScan) display = nullptr;
    }
    if (!display) {
        *result = DDCHELPER_ERR_BAD_HANDLE;
        return {};
    }
    // Opened outside the lock: Open may wait for a transfer on this display, and holding the table
    // meanwhile would stall calls for the others.
    BusLease bus = backend_->Open(display->name);
    *result = bus ? DDCHELPER_OK : DDCHELPER_ERR_GONE;
    return bus;
}

int32_t HelperSession::TransferResult(int error, BusLease& bus) {
    // ENODEV means the device itself is gone, so its bus is closed and the caller gets GONE. Other
    // errors leave the bus open for the next transfer.
    if (error != -ENODEV) return DDCHELPER_ERR_BUS;
    bus.Close();
    return DDCHELPER_ERR_GONE;
}

int32_t HelperSession::ReadEdid(int32_t handle, uint8_t* buffer) {
    int32_t result = DDCHELPER_ERR_ARGUMENT;
    // Read into a local array and copied out only on success, so a failed call leaves the caller's
    // buffer as it was. With a null buffer no bus is leased and the result stays ERR_ARGUMENT.
    std::array<uint8_t, EdidReadSize> edid{};
    BusLease bus = buffer ? BusOf(handle, &result) : BusLease();
    if (bus) result = ReadEdidBlocks(*bus, edid);
    if (buffer && result == DDCHELPER_OK) std::copy(edid.begin(), edid.end(), buffer);
    LogDetail shown;
    // Logs the first 16 of the 256 bytes; the true adds " ..." after them.
    if (result == DDCHELPER_OK) shown = LogDetail(std::span<const uint8_t>(edid).first(16), true);
    Log("ReadEDID", handle, shown, result);
    return result;
}

int32_t HelperSession::Write(int32_t handle, const uint8_t* body, uint8_t length) {
    // Checked before the bus is leased. The upper bound matters for memory too: frame below has
    // room for the framing of a body up to MaxBodyLength.
    if (!body || length == 0 || length > ddcci::MaxBodyLength) {
        Log("DDCCIWrite", handle, {}, DDCHELPER_ERR_ARGUMENT);
        return DDCHELPER_ERR_ARGUMENT;
    }
    const std::span<const uint8_t> message(body, length);
    int32_t result;
    BusLease bus = BusOf(handle, &result);
    if (bus) {
        std::array<uint8_t, ddcci::MaxHostFrameLength> frame;
        const size_t framed = ddcci::EncodeHostMessage(message, frame);
        const int error = bus->Write(ddcci::DdcCiAddress, std::span(frame).first(framed));
        // BusOf has already set result to OK, so only a failed write changes it.
        if (error < 0) result = TransferResult(error, bus);
    }
    // Logs the caller's body, not the framed bytes that went over the bus.
    Log("DDCCIWrite", handle, LogDetail(message), result);
    return result;
}

int32_t HelperSession::Read(int32_t handle, uint8_t* buffer, uint8_t* length) {
    // length goes both ways: the room in buffer on entry, the bytes delivered on return. On
    // failure neither it nor buffer is changed.
    if (!buffer || !length || *length == 0) {
        Log("DDCCIRead", handle, {}, DDCHELPER_ERR_ARGUMENT);
        return DDCHELPER_ERR_ARGUMENT;
    }
    int32_t result;
    BusLease bus = BusOf(handle, &result);
    std::array<uint8_t, ReplyReadSize> raw{};
    size_t got = 0;  // bytes of raw that came back
    size_t frameLength = 0;
    if (bus) {
        const int n = bus->Read(ddcci::DdcCiAddress, raw);
        if (n < 0) {
            result = TransferResult(n, bus);
        } else {
            // Capped so that first(got) stays inside raw whatever count the bus returns.
            got = std::min(raw.size(), static_cast<size_t>(n));
            result = ReplyResult(ddcci::CheckReply(std::span(raw).first(got), &frameLength));
        }
    }
    if (result == DDCHELPER_OK) {
        // The reply is checked whole and only then cut to the caller's room: an 11-byte frame with
        // *length 4 delivers 4 bytes, sets *length to 4 and returns OK.
        const size_t delivered = std::min<size_t>(frameLength, *length);
        std::copy_n(raw.begin(), delivered, buffer);
        *length = static_cast<uint8_t>(delivered);
        // On success the log shows just the frame, without the bytes read past it; a reply that
        // failed its check is logged with all the bytes that came back.
        got = frameLength;
    }
    Log("DDCCIRead", handle, LogDetail(std::span<const uint8_t>(raw).first(got)), result);
    return result;
}

int32_t HelperSession::InstallDriver(int32_t flags, int32_t mode) {
    const int32_t result = backend_->InstallDriver(flags, mode);
    // Asked here as well as in Log, to spare building the strings while the log is closed.
    if (log_.IsOpen()) Log("InstallDriver", 0, LogDetail(std::to_string(flags) + ", " + std::to_string(mode)), result);
    return result;
}

int32_t HelperSession::UninstallDriver() {
    const int32_t result = backend_->UninstallDriver();
    Log("UninstallDriver", 0, {}, result);
    return result;
}
