// The exported C entry points of libDDCHelper.so. Each one holds the library
// lock, and no exception leaves it: anything unexpected becomes
// DDCHELPER_ERR_INTERNAL.
#include "DDCHelper.h"

#include <memory>
#include <mutex>

#include "BackendFactory.h"
#include "HelperSession.h"

namespace {

std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<HelperSession>& Session() {
    static std::unique_ptr<HelperSession> session;
    return session;
}

template <typename Call>
int32_t Guarded(Call call) noexcept {
    try {
        std::lock_guard<std::mutex> hold(LibraryLock());
        return call();
    } catch (...) {
        return DDCHELPER_ERR_INTERNAL;
    }
}

template <typename Call>
int32_t WithSession(Call call) noexcept {
    return Guarded([&]() -> int32_t {
        if (!Session()) return DDCHELPER_ERR_NOT_INITIALISED;
        return call(*Session());
    });
}

}  // namespace

extern "C" {

DDCHELPER_API int32_t InitDDCHelper(void) {
    return Guarded([] {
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
    return Guarded([&] {
        if (Session()) return Session()->InstallDriver(flags, mode);
        return MakeBackendFromEnvironment()->InstallDriver(flags, mode);
    });
}

DDCHELPER_API int32_t UninstallDriver(void) {
    return Guarded([] {
        if (Session()) return Session()->UninstallDriver();
        return MakeBackendFromEnvironment()->UninstallDriver();
    });
}

DDCHELPER_API int32_t DeinitDDCHelper(void) {
    return Guarded([] {
        Session().reset();
        return DDCHELPER_OK;
    });
}

}  // extern "C"
