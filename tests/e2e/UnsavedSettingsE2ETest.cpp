// The real tray program with a settings place it cannot write: at start (a
// folder where the file belongs, a read-only folder with a valid file) and
// while it runs. It keeps the display, says so once per kind of failure in a
// box that blocks nothing, answers the bus at once, and ends within a second
// on a signal while the box is up. Leftovers of killed writers go at start.
// A choice it could not save is saved once the place takes it again, with no
// further choice, or at the latest when the program ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DesktopSession.h"
#include "EndedProcess.h"
#include "ProgramDesktopTest.h"
#include "UnwritableFolder.h"

namespace {

using namespace std::chrono_literals;

const QString Service = QStringLiteral("com.velk.LumenToneKeeper");
const QString Ltkctl = QStringLiteral(LTK_BIN_DIR "/ltkctl");
const QString BusName = QStringLiteral("unsaved-settings-e2e");

class UnsavedSettingsE2ETest : public ProgramDesktopTest {
protected:
    void TearDown() override {
        if (connected_) QDBusConnection::disconnectFromBus(BusName);
        connected_ = false;
    }

    QString SettingsFolder() const { return QFileInfo(session->SettingsFile()).path(); }
    void StoreSettings(const QByteArray& text) const {
        QDir().mkpath(SettingsFolder());
        session->WriteFile(session->SettingsFile(), text);
    }
    QStringList FolderEntries() const {
        return QDir(SettingsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The program's mapped boxes: its windows titled as the application.
    int BoxesShown() const { return int(session->Windows(MessageBoxTitle, true).size()); }
    int SensorQueries() const { return session->StateValue("SensorQueries").toInt(); }
    int MatrixWrites() const { return session->StateValue("MatrixWrites").toInt(); }

    bool ConnectToTheSessionBus() {
        QDBusConnection bus = QDBusConnection::connectToBus(session->SessionBusAddress(), BusName);
        connected_ = true;
        return bus.isConnected();
    }
    QDBusMessage Call(const QString& method, const QVariantList& arguments) const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, "/LumenToneKeeper", "com.velk.LumenToneKeeper1", method);
        call.setArguments(arguments);
        return QDBusConnection(BusName).call(call, QDBus::Block, 10000);
    }
    QVariant Property(const QString& name) const {
        QDBusMessage get = QDBusMessage::createMethodCall(Service, "/LumenToneKeeper",
                                                          "org.freedesktop.DBus.Properties", QStringLiteral("Get"));
        get << QStringLiteral("com.velk.LumenToneKeeper1") << name;
        const QDBusMessage answer = QDBusConnection(BusName).call(get, QDBus::Block, 10000);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
        return answer.arguments().first().value<QDBusVariant>().variant();
    }

    // Sends `signal` and returns how long the program took to end (-1: not within 10 s).
    static qint64 EndBy(QProcess& program, int signal) {
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(program.processId()), signal);
        if (!program.waitForFinished(10000)) return -1;
        return clock.elapsed();
    }

    bool connected_ = false;
};

// A process id that ran and has ended.

TEST_F(UnsavedSettingsE2ETest, AtStartUnwritableSettingsAreToldOnceAndHoldUpNothing) {
    const QByteArray valid = QString("[CurrentUserSettings]\nVersionInfo=1\nColorMode=81\nAutoStartEnabled=0\n"
                                     "[CurrentLanguageSettings]\nCurrentLanguage=日本語\n")
                                 .toUtf8();
    struct Case {
        const char* what;
        bool folderAtTheFile;  // else a read-only folder holding `valid`
        const char* line;      // the start of the one stderr line
        int signal;
    };
    const Case cases[] = {
        {"a folder where the file belongs", true,
         "Lumen Tone Keeper: Your choices cannot be saved: Unable to write to ", SIGTERM},
        {"a read-only folder with a valid file", false, "Lumen Tone Keeper: 選択内容を保存できません: ", SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(true, VelkDisplay);
        if (c.folderAtTheFile) {
            QDir().mkpath(session->SettingsFile());
        } else {
            StoreSettings(valid);
        }
        UnwritableFolder locked(SettingsFolder());
        if (!c.folderAtTheFile && !locked.Works()) GTEST_SKIP() << "this file system lets the folder be written";
        if (c.folderAtTheFile) locked.Release();
        const QStringList entries = FolderEntries();

        QProcess& program = session->StartProgram(QProcess::SeparateChannels);
        ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit))
            << "the display was not kept: " << program.readAllStandardError().toStdString();
        // The stored preset (64 lux under A) or the default (disabled) is in force.
        if (!c.folderAtTheFile) {
            EXPECT_TRUE(WaitUntil([&] { return session->StateValue("Matrix") != "1024 0 0 0 1024 0 0 0 1024"; }, 10s))
                << session->StateValue("Matrix").toStdString();
        }
        ASSERT_TRUE(WaitUntil([&] { return BoxesShown() == 1; }, 20s)) << "no box says that choices cannot be saved";

        const qint64 took = EndBy(program, c.signal);
        EXPECT_GE(took, 0) << "still running 10 s after the signal, with the box up";
        EXPECT_LT(took, 1000);
        EXPECT_EQ(program.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter(QString::fromUtf8(c.line)).size(), 1) << lines.join('\n').toStdString();
        locked.Release();
        EXPECT_EQ(FolderEntries(), entries);
        if (!c.folderAtTheFile) {
            EXPECT_EQ(session->ReadFile(session->SettingsFile()), valid);
        }
        session.reset();
    }
}

TEST_F(UnsavedSettingsE2ETest, ASignalDuringTheSplashEndsTheProgramWithinASecond) {
    Begin(true, VelkDisplay);
    QDir().mkpath(session->SettingsFile());  // and the settings cannot be saved
    QProcess& program = session->StartProgram();
    // The splash is up: a window of the program is mapped, and the start-up
    // step, which sends the first matrix, has not run yet.
    const auto splashUp = [&] {
        return !session->Run("xdotool", {"search", "--onlyvisible", "--classname", "^LumenToneKeeperProject1$"})
                    .trimmed()
                    .isEmpty() &&
               MatrixWrites() == 0;
    };
    ASSERT_TRUE(WaitUntil(splashUp, StartUpLimit)) << "no splash seen";
    const qint64 took = EndBy(program, SIGTERM);
    EXPECT_GE(took, 0) << "still running 10 s after the signal";
    EXPECT_LT(took, 1000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(MatrixWrites(), 0) << "the display was driven after the signal";
}

TEST_F(UnsavedSettingsE2ETest, WhileRunningAFailedStoreKeepsTheLoopGoingAnswersAtOnceAndNeverStacks) {
    Begin(true, VelkDisplay);
    ASSERT_TRUE(session->StartSessionBus()) << "no dbus-daemon for the test desktop";
    ASSERT_TRUE(ConnectToTheSessionBus());
    const QByteArray automatic = "[CurrentUserSettings]\nColorMode=0\nAutoStartEnabled=0\n";
    StoreSettings(automatic);
    // Left by writers killed part-way: one that ended, one that still runs (this test).
    const QString dead = QString(".UserSettings.ini.%1.7.0.tmp").arg(EndedProcess());
    const QString alive = QString(".UserSettings.ini.%1.7.0.tmp").arg(::getpid());
    session->WriteFile(SettingsFolder() + '/' + dead, "[CurrentUserSettings]\nColorMo");
    session->WriteFile(SettingsFolder() + '/' + alive, "[CurrentUserSettings]\nColorMo");

    QProcess& program = session->StartProgram(QProcess::SeparateChannels);
    ASSERT_TRUE(WaitUntil([&] { return SensorQueries() >= 8; }, StartUpLimit)) << "the automatic loop does not turn";
    EXPECT_EQ(FolderEntries(), (QStringList{alive, "UserSettings.ini"}));
    EXPECT_EQ(Property("SettingsNotSaved").toString(), "");

    UnwritableFolder locked(SettingsFolder());
    if (!locked.Works()) GTEST_SKIP() << "this file system lets the folder be written";

    // The bus call answers at once, the preset reaches the display.
    const int matrices = MatrixWrites();
    QElapsedTimer clock;
    clock.start();
    const QDBusMessage reply = Call("SetPreset", {4});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_LT(clock.elapsed(), 2000) << "the reply waited";
    // Told before the reply, so that ltkctl can warn about the very first.
    EXPECT_TRUE(Property("SettingsNotSaved").toString().startsWith("Unable to write to " + session->SettingsFile()));
    EXPECT_TRUE(WaitUntil([&] { return MatrixWrites() > matrices; }, 10s)) << "the preset did not reach the display";
    ASSERT_TRUE(WaitUntil([&] { return BoxesShown() == 1; }, 20s));

    // ltkctl: done (0), with a warning; back to automatic mode, whose loop
    // goes on while the box is up, and the box does not stack.
    const auto ltkctl = session->Start(Ltkctl, {"mode", "auto"});
    ASSERT_TRUE(ltkctl->waitForFinished(20000));
    EXPECT_EQ(ltkctl->exitCode(), 0);
    EXPECT_TRUE(ltkctl->readAllStandardError().startsWith("ltkctl mode: warning: applied, but not saved"));
    const int queries = SensorQueries();
    EXPECT_TRUE(WaitUntil([&] { return SensorQueries() >= queries + 12; }, 20s)) << "the loop stopped behind the box";
    EXPECT_EQ(Property("Mode").toString(), "automatic");
    EXPECT_EQ(Call("SetPreset", {7}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Call("SetMode", {QStringLiteral("automatic")}).type(), QDBusMessage::ReplyMessage);
    QThread::msleep(500);
    EXPECT_EQ(BoxesShown(), 1) << "the boxes stacked";

    // The fade time and the strength, at their upper bounds, likewise: done,
    // applied, and the warning.
    struct Setting {
        QStringList words;
        const char* property;
        int value;
    };
    for (const Setting& setting :
         {Setting{{"strength", "60"}, "Strength", 60}, Setting{{"strength", "100"}, "Strength", 100},
          Setting{{"transition", "10000"}, "TransitionMs", 10000}}) {
        SCOPED_TRACE(setting.words.join(' ').toStdString());
        const auto run = session->Start(Ltkctl, setting.words);
        ASSERT_TRUE(run->waitForFinished(20000));
        EXPECT_EQ(run->exitCode(), 0);
        EXPECT_TRUE(run->readAllStandardError().startsWith("ltkctl " + setting.words[0].toUtf8() +
                                                           ": warning: applied, but not saved"));
        EXPECT_EQ(Property(setting.property).toInt(), setting.value);
    }

    const qint64 took = EndBy(program, SIGINT);
    EXPECT_GE(took, 0) << "still running 10 s after the signal, with the box up";
    EXPECT_LT(took, 1000);
    locked.Release();
    EXPECT_EQ(session->ReadFile(session->SettingsFile()), automatic);
}

TEST_F(UnsavedSettingsE2ETest, AChoiceNotSavedIsSavedWhenThePlaceTakesItAgainOrAtTheEnd) {
    struct Case {
        const char* what;
        int preset;
        const char* stored;
        bool endAtOnce;  // SIGTERM as soon as the folder is writable again
    };
    const Case cases[] = {
        {"the folder becomes writable while the program runs", 4, "ColorMode=81\n", false},
        {"the program ends at once after that", 7, "ColorMode=161\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(true, VelkDisplay);
        ASSERT_TRUE(session->StartSessionBus()) << "no dbus-daemon for the test desktop";
        ASSERT_TRUE(ConnectToTheSessionBus());
        StoreSettings("[CurrentUserSettings]\nColorMode=0\nAutoStartEnabled=0\n");
        QProcess& program = session->StartProgram(QProcess::SeparateChannels);
        ASSERT_TRUE(WaitUntil([&] { return SensorQueries() >= 4; }, StartUpLimit))
            << "the automatic loop does not turn";

        UnwritableFolder locked(SettingsFolder());
        if (!locked.Works()) GTEST_SKIP() << "this file system lets the folder be written";
        ASSERT_EQ(Call("SetPreset", {c.preset}).type(), QDBusMessage::ReplyMessage);
        ASSERT_FALSE(Property("SettingsNotSaved").toString().isEmpty());
        QThread::msleep(300);  // a try or two of the writer fails meanwhile
        EXPECT_FALSE(session->ReadFile(session->SettingsFile()).contains(c.stored));
        locked.Release();

        if (c.endAtOnce) {
            EXPECT_GE(EndBy(program, SIGTERM), 0);
            EXPECT_TRUE(session->ReadFile(session->SettingsFile()).contains(c.stored))
                << session->ReadFile(session->SettingsFile()).toStdString();
        } else {
            EXPECT_TRUE(WaitUntil([&] { return session->ReadFile(session->SettingsFile()).contains(c.stored); }, 10s))
                << "not saved without a further choice";
            EXPECT_TRUE(WaitUntil([&] { return Property("SettingsNotSaved").toString().isEmpty(); }, 5s));
            // Nothing pending: the end writes nothing.
            const QByteArray saved = session->ReadFile(session->SettingsFile());
            struct stat before {};
            ::stat(QFile::encodeName(session->SettingsFile()).constData(), &before);
            EXPECT_GE(EndBy(program, SIGTERM), 0);
            struct stat after {};
            ::stat(QFile::encodeName(session->SettingsFile()).constData(), &after);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file was written at the end";
            EXPECT_EQ(session->ReadFile(session->SettingsFile()), saved);
        }
        EXPECT_EQ(program.exitCode(), 0);
        if (connected_) QDBusConnection::disconnectFromBus(BusName);
        connected_ = false;
        session.reset();
    }
}

}  // namespace
