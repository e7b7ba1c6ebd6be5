#include "DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

void* SystemOpen(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void* SystemSymbol(void* library, const char* name) { return dlsym(library, name); }
void SystemClose(void* library) { dlclose(library); }

const DynamicLoader kSystemLoader = {SystemOpen, SystemSymbol, SystemClose};
const DynamicLoader* gCurrentLoader = &kSystemLoader;

}  // namespace

const DynamicLoader& CurrentDynamicLoader() { return *gCurrentLoader; }

void SetDynamicLoader(const DynamicLoader* loader) { gCurrentLoader = loader ? loader : &kSystemLoader; }

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return {};
    std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos) return {};
    return full.substr(0, slash + 1);
}
