#include "WindowSearch.h"

#include "QtTestPrinters.h"
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DesktopLockTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.Path())); }
    TestFolder runtime;
};

TEST_F(DesktopLockTest, OneHolderPerTitleForTheLifeOfTheLock) {
    auto first = TryAcquireDesktopLock("Velk - Lumen Tone Keeper");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TryAcquireDesktopLock("Velk - Lumen Tone Keeper"), nullptr);
    EXPECT_NE(TryAcquireDesktopLock("Velk - Lumen Tone Keeper!"), nullptr);
    first.reset();
    EXPECT_NE(TryAcquireDesktopLock("Velk - Lumen Tone Keeper"), nullptr);
}

TEST_F(DesktopLockTest, LockFileIsPrivateToTheUser) {
    const auto lock = TryAcquireDesktopLock(QString::fromUtf8("Velk / ../\xe7\xb9\x81\xe9\xab\x94"));
    ASSERT_NE(lock, nullptr);
    const QStringList files = runtime.Entries();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("ltk-desktop-"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(runtime.Path(files[0])).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A process that started from us (a fork here) holds the lock as well.
TEST_F(DesktopLockTest, AnotherProcessSeesTheLockHeld) {
    const auto lock = TryAcquireDesktopLock("Velk - Lumen Tone Keeper");
    ASSERT_NE(lock, nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(TryAcquireDesktopLock("Velk - Lumen Tone Keeper") == nullptr ? 0 : 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Without a usable runtime folder (none named, or it does not exist) the
// lock lives in /tmp with the user's id in its name.
TEST(DesktopLockFallbackTest, WithoutRuntimeFolderTheLockIsInTmpWithTheUserId) {
    const QString title = QStringLiteral("ltk lock test %1").arg(getpid());
    const QString prefix = QStringLiteral("ltk-desktop-%1-").arg(getuid());
    for (const char* runtime : {static_cast<const char*>(nullptr), "/nonexistent/runtime"}) {
        SCOPED_TRACE(runtime ? runtime : "unset");
        if (runtime)
            qputenv("XDG_RUNTIME_DIR", runtime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QStringList before = QDir("/tmp").entryList({prefix + "*"}, QDir::Files);
        auto lock = TryAcquireDesktopLock(title);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(TryAcquireDesktopLock(title), nullptr);
        QStringList added = QDir("/tmp").entryList({prefix + "*"}, QDir::Files);
        for (const QString& f : before) added.removeAll(f);
        ASSERT_EQ(added.size(), 1);
        lock.reset();
        QFile::remove("/tmp/" + added[0]);
    }
}

}  // namespace
