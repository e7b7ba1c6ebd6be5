// The Debian package built from this build: checked by lintian, installed
// into a fresh root with its own dpkg database, used there, and purged again.
// The maintainer scripts run outside a chroot with DPKG_ROOT set, so they
// leave the running system alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "ProjectVersion.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

std::string FindDebianPackage(const std::string& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().extension() == ".deb") return e.path().string();
    }
    return "";
}

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override {
        const ProgramResult built = RunProgram({LTK_CPACK_COMMAND, "-G", "DEB", "--config",
                                                std::string(LTK_BUILD_DIR) + "/CPackConfig.cmake", "-B", work_ / "out"},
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
        // Belt and braces: were DriverSetup started by a script after all, it
        // would stay inside the root and drive the simulated display, and the
        // display's record would show it.
        return RunProgram(
            argv, {"PATH=" + searched, "LTK_SYSTEM_ROOT=" + root_.path(), "DDCHELPER_SIMULATION=" + simulation_},
            work_.path());
    }

    TempFolder work_;
    TempFolder root_;
    std::string package_;
    std::string simulation_ = work_ / "display.sim";
};

// Everything the package installs. Links are checked by their target.
const char* const kInstalledFiles[] = {
    "usr/lib/lumen-tone-keeper/LumenToneKeeperProject1",
    "usr/lib/lumen-tone-keeper/ltkctl",
    "usr/lib/lumen-tone-keeper/DriverSetup",
    "usr/lib/lumen-tone-keeper/libDDCHelper.so",
    "usr/lib/lumen-tone-keeper/Language.ini",
    "usr/lib/lumen-tone-keeper/Help/Lumen_Tone_Keeper_UG-en.pdf",
    "usr/lib/lumen-tone-keeper/Help/Lumen_Tone_Keeper_UG-tc.pdf",
    "usr/lib/lumen-tone-keeper/Help/Lumen_Tone_Keeper_UG-sc.pdf",
    "usr/lib/lumen-tone-keeper/Help/Lumen_Tone_Keeper_UG-ja.pdf",
    "usr/lib/udev/rules.d/70-lumen-tone-keeper-i2c.rules",
    "usr/lib/modules-load.d/lumen-tone-keeper-i2c.conf",
    "usr/share/applications/lumen-tone-keeper.desktop",
    "usr/share/metainfo/com.velk_display.LumenToneKeeper.metainfo.xml",
    "usr/share/icons/hicolor/256x256/apps/lumen-tone-keeper.png",
    "usr/share/man/man1/lumen-tone-keeper.1.gz",
    "usr/share/man/man1/ltkctl.1.gz",
    "usr/share/man/man8/DriverSetup.8.gz",
    "usr/share/doc/lumen-tone-keeper/copyright",
    "usr/share/doc/lumen-tone-keeper/changelog.gz",
    "usr/share/bash-completion/completions/ltkctl",
};

// Relative links, so the tree stays whole under any root.
const std::pair<const char*, const char*> kInstalledLinks[] = {
    {"usr/bin/lumen-tone-keeper", "../lib/lumen-tone-keeper/LumenToneKeeperProject1"},
    {"usr/bin/ltkctl", "../lib/lumen-tone-keeper/ltkctl"},
    // DriverSetup, for installs by hand, copies these from its own folder.
    {"usr/lib/lumen-tone-keeper/70-lumen-tone-keeper-i2c.rules", "../udev/rules.d/70-lumen-tone-keeper-i2c.rules"},
    {"usr/lib/lumen-tone-keeper/lumen-tone-keeper-i2c.conf", "../modules-load.d/lumen-tone-keeper-i2c.conf"},
};

// What is left under the root apart from dpkg's own database and log.
std::vector<std::string> LeftOutsideDpkg(const std::string& root) {
    std::vector<std::string> left;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (relative == "var" || relative == "var/lib" || relative == "var/log") continue;
        if (relative == "var/lib/dpkg" || relative == "var/log/dpkg.log") {
            it.disable_recursion_pending();
            continue;
        }
        left.push_back(relative);
    }
    return left;
}

std::vector<std::string> OurDpkgRecords(const std::string& root) {
    std::vector<std::string> ours;
    for (const fs::directory_entry& e : fs::directory_iterator(root + "/var/lib/dpkg/info"))
        if (e.path().filename().string().rfind("lumen-tone-keeper", 0) == 0) ours.push_back(e.path().filename());
    return ours;
}

// One package build per run: cpack installs through this build's folder, so
// two of them at once would share its install manifest.
TEST_F(DebianPackage, FollowsPolicyInstallsItsFilesAndPurgesToNothing) {
    // lintian's default checks: no error, no warning.
    const ProgramResult lintian = RunProgram({"lintian", package_}, {}, work_.path());
    EXPECT_EQ(lintian.exitStatus, 0) << lintian.out << lintian.err;
    for (const char* tag : {"\nE: ", "\nW: "}) EXPECT_THAT("\n" + lintian.out, Not(HasSubstr(tag))) << lintian.out;

    const ProgramResult depends = RunProgram({"dpkg-deb", "--field", package_, "Depends"}, {}, work_.path());
    ASSERT_EQ(depends.exitStatus, 0) << depends.err;
    for (const char* runtime : {"libqt6widgets6", "libqt6network6", "libqt6gui6", "qt6-qpa-plugins", "libxcb1", "udev"})
        EXPECT_THAT(depends.out, HasSubstr(runtime));
    const ProgramResult recommends = RunProgram({"dpkg-deb", "--field", package_, "Recommends"}, {}, work_.path());
    ASSERT_EQ(recommends.exitStatus, 0) << recommends.err;
    EXPECT_EQ(recommends.out, "qt6-wayland\n");

    const ProgramResult install = Dpkg({"--install", package_});
    ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;

    for (const char* file : kInstalledFiles) EXPECT_TRUE(fs::is_regular_file(root_ / file)) << file;
    for (const auto& [link, target] : kInstalledLinks) {
        ASSERT_TRUE(fs::is_symlink(root_ / link)) << link;
        EXPECT_EQ(fs::read_symlink(root_ / link), target) << link;
        EXPECT_TRUE(fs::is_regular_file(root_ / link)) << link << " leads nowhere";
    }
    EXPECT_THAT(ReadText(root_ / "usr/lib/udev/rules.d/70-lumen-tone-keeper-i2c.rules"), HasSubstr("TAG+=\"uaccess\""));
    EXPECT_THAT(ReadText(root_ / "usr/lib/modules-load.d/lumen-tone-keeper-i2c.conf"), HasSubstr("\ni2c-dev\n"));
    const std::string entry = ReadText(root_ / "usr/share/applications/lumen-tone-keeper.desktop");
    EXPECT_THAT(entry, HasSubstr("Exec=lumen-tone-keeper\n"));
    // The program's own spelling; "colour" stays among the search keywords only.
    EXPECT_THAT(entry, HasSubstr("\nComment=Keeps the color of a Velk monitor"));
    EXPECT_THAT(entry, Not(ContainsRegex("\n(Name|GenericName|Comment)=[^\n]*[Cc]olour")));
    EXPECT_THAT(ReadText(root_ / "usr/share/doc/lumen-tone-keeper/copyright"),
                HasSubstr("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));

    // The maintainer scripts copied nothing: the root holds the package's
    // files and dpkg's records, and no prerm was shipped to undo anything.
    EXPECT_FALSE(fs::exists(root_ / "etc")) << install.err;
    EXPECT_FALSE(fs::exists(root_ / "usr/local")) << install.err;
    EXPECT_FALSE(fs::exists(root_ / "var/lib/dpkg/info/lumen-tone-keeper.prerm"));
    EXPECT_THAT(ReadText(simulation_ + ".state"), Not(HasSubstr("InstallDriverCalls=")));

    // The installed programs, started through their links with the helper
    // library of their own folder: one version, and the (simulated) monitor.
    for (const auto& [program, name] :
         {std::pair{"usr/bin/ltkctl", "ltkctl"}, std::pair{"usr/bin/lumen-tone-keeper", "Lumen Tone Keeper"},
          std::pair{"usr/lib/lumen-tone-keeper/DriverSetup", "DriverSetup"}}) {
        const ProgramResult version = RunProgram({root_ / program, "--version"}, {}, work_.path());
        EXPECT_EQ(version.exitStatus, 0) << program << "\n" << version.err;
        EXPECT_EQ(version.out, std::string(name) + " " LTK_VERSION "\n") << program;
    }
    const ProgramResult list =
        RunProgram({root_ / "usr/bin/ltkctl", "list"}, {"DDCHELPER_SIMULATION=" + simulation_}, work_.path());
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_THAT(list.out, HasSubstr("displays found: 1\n"));
    EXPECT_THAT(list.out, HasSubstr("name \"Velk VX27\""));
    EXPECT_THAT(list.out, HasSubstr("selected: 1\n"));

    const ProgramResult purge = Dpkg({"--purge", "lumen-tone-keeper"});
    ASSERT_EQ(purge.exitStatus, 0) << purge.out << purge.err;
    EXPECT_EQ(LeftOutsideDpkg(root_.path()), std::vector<std::string>{});
    EXPECT_EQ(OurDpkgRecords(root_.path()), std::vector<std::string>{});
}

}  // namespace
