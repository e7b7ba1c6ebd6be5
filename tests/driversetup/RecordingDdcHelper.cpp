// Stand-in for libDDCHelper.so with only the driver entries: each call is
// appended to the file named by LTK_RECORDING_LOG, and the status returned is
// LTK_RECORDING_STATUS (0 when unset).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Record(const char* line) {
    const char* path = std::getenv("LTK_RECORDING_LOG");
    if (path == nullptr) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fputs(line, f);
        std::fclose(f);
    }
}

int32_t Status() {
    const char* status = std::getenv("LTK_RECORDING_STATUS");
    return status != nullptr ? static_cast<int32_t>(std::atoi(status)) : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t InstallDriver(int32_t flags, int32_t mode) {
    char line[64];
    std::snprintf(line, sizeof line, "InstallDriver %d %d\n", static_cast<int>(flags), static_cast<int>(mode));
    Record(line);
    return Status();
}

extern "C" __attribute__((visibility("default"))) int32_t UninstallDriver(void) {
    Record("UninstallDriver\n");
    return Status();
}
