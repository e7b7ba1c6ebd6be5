/*
 * Checks when the driver loader runs modprobe for the i2c-dev module and when it leaves the system
 * alone. The loader reaches the system through an interface, and a fake behind it records each run
 * and keeps the module's state. Install has to come before Uninstall, which undoes just what the
 * same loader did.
 */
#include "DriverLoader.h"

#include <gtest/gtest.h>

#include "DDCHelper.h"

namespace {

class FakeDriverSystem final : public DriverSystem {
public:
    bool loaded = false;
    bool root = true;
    int modprobeStatus = 0;
    std::vector<std::vector<std::string>> runs;

    bool ModuleLoaded() override { return loaded; }
    bool IsRoot() override { return root; }
    int RunModprobe(const std::vector<std::string>& args) override {
        runs.push_back(args);
        // A successful run changes what ModuleLoaded reports, so a second Install finds the module
        // there. A failed run leaves the state as it was.
        if (modprobeStatus == 0) loaded = args.front() != "-r";
        return modprobeStatus;
    }
};

using Runs = std::vector<std::vector<std::string>>;

}  // namespace

TEST(DriverLoader, LoadsTheModuleAsRootAndUnloadsOnlyWhatItLoaded) {
    FakeDriverSystem system;
    DriverLoader loader(system);
    EXPECT_EQ(loader.Install(), DDCHELPER_OK);
    EXPECT_EQ(loader.Install(), DDCHELPER_OK);  // loaded now: nothing more
    EXPECT_EQ(system.runs, (Runs{{"i2c-dev"}}));
    EXPECT_EQ(loader.Uninstall(), DDCHELPER_OK);
    EXPECT_EQ(loader.Uninstall(), DDCHELPER_OK);
    EXPECT_EQ(system.runs, (Runs{{"i2c-dev"}, {"-r", "i2c-dev"}}));
}

TEST(DriverLoader, LeavesTheSystemAloneWhenNothingIsToBeDone) {
    struct Case {
        const char* what;
        bool loaded;
        bool root;
        int modprobeStatus;
        int32_t install;
    };
    const Case cases[] = {
        {"already loaded", true, true, 0, DDCHELPER_OK},
        {"not root", false, false, 0, DDCHELPER_ERR_PERMISSION},
        {"modprobe fails", false, true, 1, DDCHELPER_ERR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        FakeDriverSystem system;
        system.loaded = c.loaded;
        system.root = c.root;
        system.modprobeStatus = c.modprobeStatus;
        DriverLoader loader(system);
        EXPECT_EQ(loader.Install(), c.install) << c.what;
        // Taken after Install, because the failing modprobe is itself a run. Uninstall must add
        // none, as this loader loaded nothing.
        const size_t runs = system.runs.size();
        EXPECT_EQ(loader.Uninstall(), DDCHELPER_OK) << c.what;
        EXPECT_EQ(system.runs.size(), runs) << c.what << ": nothing to undo";
    }
}
