// The exported C entry points of libDDCHelper.so. No exception leaves them:
// anything unexpected becomes DDCHELPER_ERR_INTERNAL. Calls share the
// session; only InitDDCHelper and DeinitDDCHelper have it to themselves
// (they wait for the calls in progress), so calls on different displays go
// on side by side and the session keeps them apart.
#include "DDCHelper.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "BackendFactory.h"
#include "HelperSession.h"

namespace {

std::shared_mutex& SessionLock() {
    static std::shared_mutex lock;
    return lock;
}

// The setup tool's calls without a session each make a backend; they share
// the driver loader, so they come one at a time.
std::mutex& SessionlessLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<HelperSession>& Session() {
    static std::unique_ptr<HelperSession> session;
    return session;
}

template <typename Lock, typename Call>
int32_t Guarded(Call call) noexcept {
    try {
        Lock hold(SessionLock());
        return call();
    } catch (...) {
        return DDCHELPER_ERR_INTERNAL;
    }
}

// Init and Deinit: the session changes.
template <typename Call>
int32_t Exclusive(Call call) noexcept {
    return Guarded<std::unique_lock<std::shared_mutex>>(call);
}

// Every other call: the session stays as it is.
template <typename Call>
int32_t Shared(Call call) noexcept {
    return Guarded<std::shared_lock<std::shared_mutex>>(call);
}

template <typename Call>
int32_t WithSession(Call call) noexcept {
    return Shared([&]() -> int32_t {
        if (!Session()) return DDCHELPER_ERR_NOT_INITIALISED;
        return call(*Session());
    });
}

}  // namespace

extern "C" {

DDCHELPER_API int32_t InitDDCHelper(void) {
    return Exclusive([] {
        Session().reset();  // a second Init starts afresh
        Session() = std::make_unique<HelperSession>(MakeBackendFromEnvironment());
        return DDCHELPER_OK;
    });
}

DDCHELPER_API int32_t EnableLog(const char* path, int32_t enable) {
    return WithSession([&](HelperSession& s) { return s.EnableLog(path, enable); });
}

DDCHELPER_API int32_t SetLibraryOption(int32_t option, int32_t value) {
    return WithSession([&](HelperSession& s) { return s.SetLibraryOption(option, value); });
}

DDCHELPER_API int32_t EnumGetFirst(int32_t* handle) {
    return WithSession([&](HelperSession& s) { return s.EnumGetFirst(handle); });
}

DDCHELPER_API int32_t EnumGetNext(int32_t* handle) {
    return WithSession([&](HelperSession& s) { return s.EnumGetNext(handle); });
}

DDCHELPER_API int32_t ReadEDID(int32_t handle, uint8_t* buffer) {
    return WithSession([&](HelperSession& s) { return s.ReadEdid(handle, buffer); });
}

DDCHELPER_API int32_t DDCCIWrite(int32_t handle, const uint8_t* body, uint8_t length) {
    return WithSession([&](HelperSession& s) { return s.Write(handle, body, length); });
}

DDCHELPER_API int32_t DDCCIRead(int32_t handle, uint8_t* buffer, uint8_t* length) {
    return WithSession([&](HelperSession& s) { return s.Read(handle, buffer, length); });
}

DDCHELPER_API int32_t GetDisplayLocation(int32_t handle, char* buffer, int32_t size) {
    return WithSession([&](HelperSession& s) { return s.DisplayLocation(handle, buffer, size); });
}

// The setup tool calls these two without InitDDCHelper: they then work on a
// backend made for the call.
DDCHELPER_API int32_t InstallDriver(int32_t flags, int32_t mode) {
    return Shared([&] {
        if (Session()) return Session()->InstallDriver(flags, mode);
        std::lock_guard<std::mutex> hold(SessionlessLock());
        return MakeBackendFromEnvironment()->InstallDriver(flags, mode);
    });
}

DDCHELPER_API int32_t UninstallDriver(void) {
    return Shared([] {
        if (Session()) return Session()->UninstallDriver();
        std::lock_guard<std::mutex> hold(SessionlessLock());
        return MakeBackendFromEnvironment()->UninstallDriver();
    });
}

DDCHELPER_API int32_t DeinitDDCHelper(void) {
    return Exclusive([] {
        Session().reset();
        return DDCHELPER_OK;
    });
}

}  // extern "C"
