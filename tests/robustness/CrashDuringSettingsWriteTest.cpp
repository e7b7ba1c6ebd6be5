// A writer of UserSettings.ini killed (SIGKILL) at random moments, a few
// hundred times: each time the file is whole, every key readable; what the
// killed writers left beside it goes at the next start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "IniFile.h"

namespace {

constexpr int kRuns = 300;

// Starts the driver and returns once it has written every key once.
pid_t StartWriter(const QString& path) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const QByteArray file = QFile::encodeName(path);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(LTK_SETTINGS_WRITE_DRIVER, LTK_SETTINGS_WRITE_DRIVER, file.constData(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    char ready[6] = {};
    size_t got = 0;
    while (got < sizeof ready) {
        const ssize_t n = ::read(out[0], ready + got, sizeof ready - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(out[0]);
    return got == sizeof ready ? pid : -pid;
}

TEST(CrashDuringSettingsWriteTest, AKilledWriterAlwaysLeavesACompleteFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("UserSettings.ini");
    std::mt19937 random(20140915);
    std::uniform_int_distribution<int> pause(0, 4000);  // microseconds after "ready"
    const QStringList languages{"English", "日本語", "简体中文"};
    for (int run = 0; run < kRuns; ++run) {
        const pid_t pid = StartWriter(path);
        ASSERT_GT(pid, 0) << "the writer did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        const IniFile settings(path);
        const QString user = "CurrentUserSettings";
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_EQ(settings.ReadInteger(user, "VersionInfo", -1), 20140915);
        const int mode = settings.ReadInteger(user, "ColorMode", -1);
        ASSERT_TRUE(mode >= 0 && mode % 16 == 1) << mode;
        ASSERT_NE(settings.ReadString(user, "AutoStartEnabled", "?"), "?");
        ASSERT_TRUE(languages.contains(settings.ReadString("CurrentLanguageSettings", "CurrentLanguage", "?")));
        ASSERT_TRUE(settings.ReadDateTime(user, "LastUpdateCheckTime").has_value());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_EQ(file.readAll().count('\n'), 7) << "two section lines and five keys";
    }

    // Killed mid-write, writers leave their temporary files behind; the
    // program removes them at start (as it opens the file) and the settings
    // stay as they are.
    const QStringList leftovers =
        QDir(dir.path()).entryList({".UserSettings.ini.*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
    std::printf("%lld of %d killed writers left a temporary file\n", qlonglong(leftovers.size()), kRuns);
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray settings = before.readAll();
    IniFile(path).RemoveStaleTemporaryFiles();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"UserSettings.ini"});
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), settings);
}

}  // namespace
