// The Debian package built from this build: installed into a fresh root with
// its own dpkg database, used there, and removed again. The maintainer
// scripts run outside a chroot with DPKG_ROOT set, so nothing reaches the
// running system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string FindDebianPackage(const std::string& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().extension() == ".deb") return e.path().string();
    }
    return "";
}

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override {
        const ProgramResult built =
            RunProgram({LTK_CPACK_COMMAND, "-G", "DEB", "--config", std::string(LTK_BUILD_DIR) + "/CPackConfig.cmake",
                        "-B", work_ / "out"},
                       {}, work_.path());
        ASSERT_EQ(built.exitStatus, 0) << built.out << built.err;
        package_ = FindDebianPackage(work_ / "out");
        ASSERT_FALSE(package_.empty()) << built.out;

        // The smallest database dpkg accepts for a root of its own.
        for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers", "var/log"})
            fs::create_directories(root_ / folder);
        WriteText(root_ / "var/lib/dpkg/status", "");
        WriteText(root_ / "var/lib/dpkg/available", "");

        WriteText(simulation_,
                       "[Display0]\nMonitorName=Velk VX27\nManufacturer=VLK\nProductCode=1234\nSerialNumber=SN0001\n");
    }

    ProgramResult Dpkg(std::vector<std::string> action) {
        std::vector<std::string> argv = {"dpkg",
                                         "--root=" + root_.path(),
                                         "--log=" + (root_ / "var/log/dpkg.log"),
                                         "--force-script-chrootless",
                                         "--force-not-root",
                                         "--force-depends",
                                         "--force-unsafe-io"};
        argv.insert(argv.end(), action.begin(), action.end());
        const char* path = std::getenv("PATH");
        // dpkg insists on finding ldconfig and friends, even for a non-root user.
        const std::string searched = std::string(path != nullptr ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
        // Belt and braces: DriverSetup stays inside the root even if a script
        // lost DPKG_ROOT. The helper library works on the simulated display,
        // so InstallDriver never loads a kernel module on this machine.
        return RunProgram(argv,
                          {"PATH=" + searched, "LTK_SYSTEM_ROOT=" + root_.path(), "DDCHELPER_SIMULATION=" + simulation_},
                          work_.path());
    }

    TempFolder work_;
    TempFolder root_;
    std::string package_;
    std::string simulation_ = work_ / "display.sim";
};

// One package build per run: cpack installs through this build's folder, so
// two of them at once would share its install manifest.
TEST_F(DebianPackage, NamesItsRuntimeInstallsWithDriverSetupAndRemovesCleanly) {
    const ProgramResult depends = RunProgram({"dpkg-deb", "--field", package_, "Depends"}, {}, work_.path());
    ASSERT_EQ(depends.exitStatus, 0) << depends.err;
    for (const char* runtime : {"libqt6widgets6", "libqt6network6", "libqt6gui6", "qt6-qpa-plugins", "libxcb1"})
        EXPECT_THAT(depends.out, HasSubstr(runtime));

    const ProgramResult install = Dpkg({"--install", package_});
    ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;

    const std::string program = root_ / "usr/lib/lumen-tone-keeper/";
    for (const char* file : {"LumenToneKeeperProject1", "ltkctl", "DriverSetup", "libDDCHelper.so",
                             "70-lumen-tone-keeper-i2c.rules", "lumen-tone-keeper-i2c.conf"})
        EXPECT_TRUE(fs::is_regular_file(program + file)) << file;
    EXPECT_EQ(fs::read_symlink(root_ / "usr/bin/lumen-tone-keeper"),
              "../lib/lumen-tone-keeper/LumenToneKeeperProject1");
    EXPECT_THAT(ReadText(root_ / "usr/share/applications/lumen-tone-keeper.desktop"),
                HasSubstr("Exec=lumen-tone-keeper\n"));

    // postinst ran DriverSetup against the root.
    const std::vector<std::pair<std::string, std::string>> placed = {
        {program + "70-lumen-tone-keeper-i2c.rules", root_ / "etc/udev/rules.d/70-lumen-tone-keeper-i2c.rules"},
        {program + "lumen-tone-keeper-i2c.conf", root_ / "etc/modules-load.d/lumen-tone-keeper-i2c.conf"},
        {program + "libDDCHelper.so", root_ / "usr/local/lib/libDDCHelper.so"}};
    for (const auto& [source, destination] : placed) {
        ASSERT_TRUE(fs::is_regular_file(destination)) << destination << "\n" << install.err;
        EXPECT_EQ(ReadText(destination), ReadText(source)) << destination;
    }
    EXPECT_THAT(install.err, ::testing::Not(HasSubstr("DriverSetup:"))) << install.err;
    EXPECT_THAT(ReadText(simulation_ + ".state"), HasSubstr("InstallDriverCalls=1\n"));

    // The installed command-line companion, started through its link with
    // the helper library of its own folder, reaches the (simulated) monitor.
    const ProgramResult list =
        RunProgram({root_ / "usr/bin/ltkctl", "list"}, {"DDCHELPER_SIMULATION=" + simulation_}, work_.path());
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_THAT(list.out, HasSubstr("displays found: 1\n"));
    EXPECT_THAT(list.out, HasSubstr("name \"Velk VX27\""));
    EXPECT_THAT(list.out, HasSubstr("selected: 0\n"));

    const ProgramResult remove = Dpkg({"--remove", "lumen-tone-keeper"});
    ASSERT_EQ(remove.exitStatus, 0) << remove.out << remove.err;
    EXPECT_THAT(remove.err, ::testing::Not(HasSubstr("DriverSetup:"))) << remove.err;
    EXPECT_THAT(ReadText(simulation_ + ".state"), HasSubstr("UninstallDriverCalls=1\n"));
    for (const auto& [source, destination] : placed) EXPECT_FALSE(fs::exists(destination)) << destination;
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(root_ / "usr/bin/ltkctl"));
}

}  // namespace
