#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What loading the i2c-dev module needs from the system, behind a seam.
class DriverSystem {
public:
    virtual ~DriverSystem() = default;
    virtual bool ModuleLoaded() = 0;  // /sys/class/i2c-dev exists
    virtual bool IsRoot() = 0;
    // Runs modprobe with `args` (no shell) and waits; its exit status, or -1.
    virtual int RunModprobe(const std::vector<std::string>& args) = 0;
};

// The real system.
DriverSystem& RealDriverSystem();

// Makes i2c-dev available where that needs no prompt: loads the module when
// it is missing and we are root. Unload undoes only a load made here.
class DriverLoader {
public:
    explicit DriverLoader(DriverSystem& system) : system_(system) {}
    int32_t Install();    // DDCHELPER_* code
    int32_t Uninstall();  // DDCHELPER_* code

private:
    DriverSystem& system_;
    bool loadedHere_ = false;
};
