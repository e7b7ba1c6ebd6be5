#include "DriverLibraryCall.h"

#include <dlfcn.h>

#include <cstdio>

#include "DDCHelper.h"

namespace driversetup {

namespace {

using InstallDriverFunction = decltype(&::InstallDriver);
using UninstallDriverFunction = decltype(&::UninstallDriver);

// Releases the library when the call is done, however it ended.
class LoadedLibrary {
public:
    explicit LoadedLibrary(void* handle) : handle_(handle) {}
    ~LoadedLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    void* get() const { return handle_; }

private:
    void* handle_;
};

std::string LastLoaderError() {
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

}  // namespace

std::optional<std::string> CallDriverEntry(const DriverEntryStep& step) {
    void* handle = nullptr;
    std::string attempts;
    for (const std::string& name : step.libraryNames) {
        handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) break;
        if (!attempts.empty()) attempts += "; ";
        attempts += LastLoaderError();
    }
    if (handle == nullptr) return "cannot load the helper library: " + attempts;
    LoadedLibrary library(handle);

    const char* symbol = step.entry == DriverEntry::Install ? "InstallDriver" : "UninstallDriver";
    dlerror();
    void* entry = dlsym(library.get(), symbol);
    if (entry == nullptr) return std::string("the helper library has no ") + symbol;

    const int32_t result = step.entry == DriverEntry::Install ? reinterpret_cast<InstallDriverFunction>(entry)(0, 1)
                                                              : reinterpret_cast<UninstallDriverFunction>(entry)();
    if (result != 0) {
        // The library's codes are written in hex (DDCHELPER_ERR_*).
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(result));
        return std::string(symbol) + " failed with status " + std::to_string(result) + " (" + hex + ")";
    }
    return std::nullopt;
}

}  // namespace driversetup
