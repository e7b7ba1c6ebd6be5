/*
 * Checks how the program finds its own executable and the user's folders, and how it makes private
 * ones. The folder lookups depend on HOME and the XDG variables, which belong to the whole
 * process, so the tests set or clear those they need before each lookup.
 */
#include "ProgramPaths.h"
#include "XdgDirs.h"

#include "QtTestPrinters.h"
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ProgramPathsTest, ProgramFileAndFolderAreTheRunningExecutable) {
    EXPECT_EQ(ProgramFilePath(), QString::fromUtf8(TEST_EXECUTABLE));
    // The folder ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(ProgramFolder(), QFileInfo(QString::fromUtf8(TEST_EXECUTABLE)).path() + "/");
}

// The last usable line wins: "/second" replaces "/first", but a later empty value leaves "/first"
// in force. A closing slash is dropped, and the root folder alone counts as unusable. $HOMEX is
// another variable, not $HOME followed by an X.
TEST(ProgramPathsTest, UserDirLinesAreReadLikeTheShellWouldAssignThem) {
    const QString home = QStringLiteral("/home/anna");
    const struct {
        const char* text;
        const char* expected;  // "" when no usable folder is named
    } cases[] = {
        {"XDG_PUBLICSHARE_DIR=\"$HOME/\xc3\x96"
         "ffentlich\"",
         "/home/anna/\xc3\x96"
         "ffentlich"},
        {"XDG_PUBLICSHARE_DIR=\"/srv/share/\"", "/srv/share"},
        {"  XDG_PUBLICSHARE_DIR=\"$HOME\"", "/home/anna"},
        {"XDG_PUBLICSHARE_DIR=\"$HOME/a \\\"q\\\" \\\\b\"", "/home/anna/a \"q\" \\b"},
        {"XDG_PUBLICSHARE_DIR=\"\"", ""},
        {"XDG_PUBLICSHARE_DIR=\"relative/share\"", ""},
        {"XDG_PUBLICSHARE_DIR=$HOME/unquoted", ""},
        {"XDG_PUBLICSHARE_DIR=\"$HOMEX/share\"", ""},
        {"XDG_PUBLICSHARE_DIR=\"/unterminated", ""},
        {"XDG_PUBLICSHARE_DIR=\"/\"", ""},
        {"# XDG_PUBLICSHARE_DIR=\"/commented\"", ""},
        {"XDG_PUBLICSHARE_DIRS=\"/other\"", ""},
        {"XDG_DOCUMENTS_DIR=\"/docs\"", ""},
        {"XDG_PUBLICSHARE_DIR=\"/first\"\nXDG_PUBLICSHARE_DIR=\"/second\"", "/second"},
        {"XDG_PUBLICSHARE_DIR=\"/first\"\nXDG_PUBLICSHARE_DIR=\"\"\r\n", "/first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UserDirFromText(c.text, "XDG_PUBLICSHARE_DIR", home), QString::fromUtf8(c.expected));
    }
}

class PublicShareTest : public ::testing::Test {
protected:
    // With XDG_CONFIG_HOME cleared, the lookup falls back to .config under HOME. This is done for
    // every test because an earlier one may have set it.
    void SetUp() override {
        qputenv("HOME", QFile::encodeName(folder.Path("home")));
        qunsetenv("XDG_CONFIG_HOME");
    }
    TestFolder folder;
};

TEST_F(PublicShareTest, DefaultsToPublicInHome) {
    EXPECT_EQ(PublicShareDirectory(), folder.Path("home/Public"));
    folder.Write("home/.config/user-dirs.dirs", "XDG_PUBLICSHARE_DIR=\"\"\n");
    EXPECT_EQ(PublicShareDirectory(), folder.Path("home/Public"));
    // A slash at the end of HOME must not give a doubled one in the result.
    qputenv("HOME", QFile::encodeName(folder.Path("home/")));
    EXPECT_EQ(PublicShareDirectory(), folder.Path("home/Public"));
}

TEST_F(PublicShareTest, ReadsUserDirsFromTheConfigFolder) {
    folder.Write("home/.config/user-dirs.dirs", "XDG_PUBLICSHARE_DIR=\"$HOME/Shared\"\n");
    EXPECT_EQ(PublicShareDirectory(), folder.Path("home/Shared"));

    // The file under home is still there, so this also shows that the variable's folder takes
    // precedence.
    folder.Write("config/user-dirs.dirs", "XDG_PUBLICSHARE_DIR=\"/srv/public\"\n");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.Path("config")));
    EXPECT_EQ(PublicShareDirectory(), "/srv/public");

    // A relative XDG_CONFIG_HOME is invalid and ignored.
    qputenv("XDG_CONFIG_HOME", "config");
    EXPECT_EQ(PublicShareDirectory(), folder.Path("home/Shared"));
}

TEST_F(PublicShareTest, StateHomeIsTheAbsoluteVariableOrTheDefault) {
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(XdgStateHome(), folder.Path("home/.local/state"));
    qputenv("XDG_STATE_HOME", "relative/state");  // invalid, ignored
    EXPECT_EQ(XdgStateHome(), folder.Path("home/.local/state"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.Path("state")));
    EXPECT_EQ(XdgStateHome(), folder.Path("state"));
    // SetUp does not reset this variable, so it is cleared here.
    qunsetenv("XDG_STATE_HOME");
}

// On failure the result is mode_t(-1), which no masked mode can equal, so a missing folder fails
// the comparison.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

TEST(PrivateFoldersTest, MissingParentsAreMadePrivateAndExistingFoldersKeepTheirMode) {
    const TestFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.Path("home")));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path("home")).constData(), 0755), 0);
    // Under umask 022 a plainly made folder would get 0755, so finding 0700 shows that the mode
    // was narrowed on purpose. The old mask is put back at the end.
    const mode_t umaskWas = ::umask(022);

    EXPECT_TRUE(MakePrivateFolders(folder.Path("home/.config/lumen-tone-keeper/")));
    EXPECT_EQ(ModeOf(folder.Path("home")), mode_t(0755));
    EXPECT_EQ(ModeOf(folder.Path("home/.config")), mode_t(0700));
    EXPECT_EQ(ModeOf(folder.Path("home/.config/lumen-tone-keeper")), mode_t(0700));
    EXPECT_TRUE(MakePrivateFolders(folder.Path("home/.config/lumen-tone-keeper")));  // already there

    // A file in the way, or nothing named: no folder, and false.
    folder.Write("home/blocked", "a file");
    EXPECT_FALSE(MakePrivateFolders(folder.Path("home/blocked/lumen-tone-keeper")));
    // The path exists but is a file, so existence alone must not count as success.
    EXPECT_FALSE(MakePrivateFolders(folder.Path("home/blocked")));
    EXPECT_FALSE(MakePrivateFolders(QString()));
    ::umask(umaskWas);
}

}  // namespace
