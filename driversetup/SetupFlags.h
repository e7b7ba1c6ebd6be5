#pragma once

namespace driversetup {

// What one run of DriverSetup does; every flag is on unless the command line
// turns it off.
struct SetupFlags {
    bool install = true;          // false: uninstall
    bool files = true;            // copy on install, delete on uninstall
    bool registerLibrary = true;  // loader-cache update on install and uninstall

    bool operator==(const SetupFlags&) const = default;
};

}  // namespace driversetup
