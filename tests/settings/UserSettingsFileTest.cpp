// The writer of the settings choices: together, the last value winning, an
// equal value writing nothing, a choice that cannot be saved kept, told once
// and saved when the place takes it again, and what is pending written at
// the end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

#include "TestApplication.h"
#include "UserSettingsFile.h"

namespace {

using namespace std::chrono_literals;

const QString User = QStringLiteral("CurrentUserSettings");

// Counts the replacements of one file in its folder (each is a rename onto it).
class ReplacementCounter {
public:
    ReplacementCounter(const QString& folder, QString name) : name_(std::move(name)) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~ReplacementCounter() { ::close(fd_); }
    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && QString::fromUtf8(event->name) == name_) ++count_;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

private:
    QString name_;
    int fd_ = -1;
    int count_ = 0;
};

class UserSettingsFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Core); }
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath("settings");
        path = folder + "/UserSettings.ini";
        QDir().mkpath(folder);
    }
    void Store(const QByteArray& text) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QByteArray Stored() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    QString folder;
    QString path;
    // Slow enough to see what is pending, quick to retry.
    const SettingsWritePace pace{300ms, 50ms, 200ms};
};

TEST_F(UserSettingsFileTest, ChoicesMadeTogetherGoOutInOneWriteTheLastValueWinning) {
    Store("[CurrentUserSettings]\nColorMode=2\n");
    ReplacementCounter replacements(folder, "UserSettings.ini");
    UserSettingsFile settings(path, pace);
    settings.WriteInteger(User, "ColorMode", 81);
    settings.WriteString("CurrentLanguageSettings", "CurrentLanguage", "日本語");
    settings.WriteInteger(User, "colormode", 161);
    // In force at once, in the file a moment later.
    EXPECT_EQ(settings.ReadInteger(User, "ColorMode", -1), 161);
    EXPECT_EQ(settings.ReadString("CurrentLanguageSettings", "CurrentLanguage", ""), "日本語");
    EXPECT_TRUE(settings.HasUnsavedValues());
    EXPECT_EQ(Stored(), "[CurrentUserSettings]\nColorMode=2\n");

    QSignalSpy allSaved(&settings, &UserSettingsFile::AllSaved);
    ASSERT_TRUE(settings.WaitForWrites());
    EXPECT_EQ(Stored(), QString("[CurrentUserSettings]\nColorMode=161\n[CurrentLanguageSettings]\n"
                                "CurrentLanguage=日本語\n")
                            .toUtf8());
    EXPECT_EQ(replacements.Count(), 1);
    EXPECT_FALSE(settings.HasUnsavedValues());
    EXPECT_TRUE(allSaved.wait(2000));
}

TEST_F(UserSettingsFileTest, AValueTheFileHoldsWritesNothing) {
    Store("[CurrentUserSettings]\nColorMode=81\nAutoStartEnabled=0\n");
    ReplacementCounter replacements(folder, "UserSettings.ini");
    UserSettingsFile settings(path, pace);
    settings.WriteInteger(User, "ColorMode", 81);
    settings.WriteBool(User, "AutoStartEnabled", false);
    EXPECT_FALSE(settings.HasUnsavedValues());
    // Changed and changed back before the write: the file holds it already.
    settings.WriteInteger(User, "ColorMode", 97);
    settings.WriteInteger(User, "ColorMode", 81);
    ASSERT_TRUE(settings.WaitForWrites());
    EXPECT_FALSE(settings.HasUnsavedValues());
    EXPECT_EQ(replacements.Count(), 0);
    EXPECT_EQ(Stored(), "[CurrentUserSettings]\nColorMode=81\nAutoStartEnabled=0\n");
}

TEST_F(UserSettingsFileTest, AChoiceThePlaceRefusesIsToldAtOnceKeptAndSavedWhenThePlaceTakesIt) {
    // A folder in the file's place refuses the file before anything is written.
    QDir().mkpath(path);
    UserSettingsFile settings(path, pace);
    QSignalSpy notSaved(&settings, &UserSettingsFile::NotSaved);
    QSignalSpy allSaved(&settings, &UserSettingsFile::AllSaved);
    settings.Store(7, [&] { settings.WriteInteger(User, "ColorMode", 81); });
    ASSERT_EQ(notSaved.size(), 1) << "not told inside the call";
    EXPECT_TRUE(notSaved[0][0].toString().startsWith("Unable to write to " + path + " ("))
        << notSaved[0][0].toString().toStdString();
    EXPECT_EQ(notSaved[0][1].value<QList<int>>(), QList<int>{7});
    EXPECT_EQ(settings.ReadInteger(User, "ColorMode", -1), 81);

    // The retries fail too, and tell no choice again.
    QTest::qWait(400);
    EXPECT_GT(notSaved.size(), 1);
    for (qsizetype i = 1; i < notSaved.size(); ++i) EXPECT_TRUE(notSaved[i][1].value<QList<int>>().isEmpty());
    EXPECT_TRUE(settings.HasUnsavedValues());

    // The place takes it again: saved with no further choice.
    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Stored() == "[CurrentUserSettings]\nColorMode=81\n"; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return allSaved.size() == 1; }, 2000));
    EXPECT_FALSE(settings.HasUnsavedValues());
}

TEST_F(UserSettingsFileTest, AFailureOnlyTheWriteFindsIsToldFromTheWorkerAndRetried) {
    // Too large to be rewritten, though the place itself takes files.
    Store("[CurrentUserSettings]\n");
    ASSERT_TRUE(QFile::resize(path, 17 * 1024 * 1024));
    UserSettingsFile settings(path, pace);
    QSignalSpy notSaved(&settings, &UserSettingsFile::NotSaved);
    settings.Store(3, [&] { settings.WriteString("CurrentLanguageSettings", "CurrentLanguage", "English"); });
    EXPECT_TRUE(notSaved.isEmpty());
    ASSERT_TRUE(notSaved.wait(2000));
    EXPECT_EQ(notSaved[0][0].toString(), "Unable to write to " + path + " (the file is too large)");
    EXPECT_EQ(notSaved[0][1].value<QList<int>>(), QList<int>{3});

    ASSERT_TRUE(QFile::resize(path, 0));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Stored() == "[CurrentLanguageSettings]\nCurrentLanguage=English\n"; }, 3000));
}

TEST_F(UserSettingsFileTest, TheEndWritesWhatIsStillPendingAndNothingElse) {
    Store("[CurrentUserSettings]\nColorMode=2\n");
    ReplacementCounter replacements(folder, "UserSettings.ini");
    const SettingsWritePace never{24h, 24h, 24h};
    {
        UserSettingsFile settings(path, never);
        settings.WriteInteger(User, "ColorMode", 161);
    }
    EXPECT_EQ(Stored(), "[CurrentUserSettings]\nColorMode=161\n");
    EXPECT_EQ(replacements.Count(), 1);
    {
        UserSettingsFile settings(path, pace);
        settings.WriteInteger(User, "ColorMode", 193);
        ASSERT_TRUE(settings.WaitForWrites());
    }
    EXPECT_EQ(replacements.Count(), 2) << "written again at the end";
    EXPECT_EQ(Stored(), "[CurrentUserSettings]\nColorMode=193\n");
}

}  // namespace
