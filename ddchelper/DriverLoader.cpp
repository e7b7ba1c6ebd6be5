#include "DriverLoader.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "DDCHelper.h"

extern char** environ;

namespace {

constexpr const char* ModuleName = "i2c-dev";

class SystemDriverSystem final : public DriverSystem {
public:
    bool ModuleLoaded() override {
        std::error_code ec;
        return std::filesystem::exists("/sys/class/i2c-dev", ec);
    }
    bool IsRoot() override { return ::geteuid() == 0; }
    int RunModprobe(const std::vector<std::string>& args) override {
        const char* program = nullptr;
        for (const char* candidate : {"/usr/sbin/modprobe", "/sbin/modprobe"}) {
            if (::access(candidate, X_OK) == 0) {
                program = candidate;
                break;
            }
        }
        if (!program) return -1;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("modprobe"));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

DriverSystem& RealDriverSystem() {
    static SystemDriverSystem system;
    return system;
}

int32_t DriverLoader::Install() {
    if (system_.ModuleLoaded()) return DDCHELPER_OK;
    if (!system_.IsRoot()) return DDCHELPER_ERR_PERMISSION;
    if (system_.RunModprobe({ModuleName}) != 0) return DDCHELPER_ERR_UNSUPPORTED;
    loadedHere_ = true;
    return DDCHELPER_OK;
}

int32_t DriverLoader::Uninstall() {
    if (!loadedHere_) return DDCHELPER_OK;
    loadedHere_ = false;
    // Fails harmlessly while another program holds a bus open.
    return system_.RunModprobe({"-r", ModuleName}) == 0 ? DDCHELPER_OK : DDCHELPER_ERR_UNSUPPORTED;
}
