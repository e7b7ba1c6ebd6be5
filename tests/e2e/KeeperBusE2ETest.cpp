// The running tray program on a private session bus: its interface
// com.velk.LumenToneKeeper1, the second start, ltkctl against it and the
// notices through a stand-in notification service.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <map>
#include <set>

#include "DesktopSession.h"
#include "QtTestPrinters.h"
#include "TestApplication.h"

namespace {

using namespace std::chrono_literals;

const QString Service = QStringLiteral("com.velk.LumenToneKeeper");
const QString ObjectPath = QStringLiteral("/LumenToneKeeper");
const QString Interface = QStringLiteral("com.velk.LumenToneKeeper1");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString InvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString Ltkctl = QStringLiteral(LTK_BIN_DIR "/ltkctl");
const QString NotificationServer = QStringLiteral(LTK_TEST_BIN_DIR "/ltk_notification_server");

const QString NeutralOnTheWire = QStringLiteral("1024 0 0 0 1024 0 0 0 1024");
const QList<double> NeutralGains{1024, 0, 0, 0, 1024, 0, 0, 0, 1024};
const QList<int> SensorCounts{1436, 1249, 677, 254};

// Waits while the test's own bus connection delivers what arrives.

// An array property or signal value as plain values, whichever way it came.
template <typename T>
QList<T> ListOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QList<T>>(value.value<QDBusArgument>());
    return value.value<QList<T>>();
}

// Records every PropertiesChanged of the program's object.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    struct Change {
        QString interface;
        QVariantMap changed;
    };
    std::vector<Change> changes;
    bool Saw(const QString& name, const QVariant& value) const {
        for (const Change& change : changes)
            if (change.interface == Interface && change.changed.contains(name) && change.changed.value(name) == value)
                return true;
        return false;
    }
public slots:
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList& invalidated) {
        Q_UNUSED(invalidated);
        changes.push_back({interface, changed});
    }
};

class KeeperBusE2ETest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Core); }

    void TearDown() override {
        if (connected_) QDBusConnection::disconnectFromBus(ConnectionName);
        connected_ = false;
        session.reset();
    }

    // A desktop with a notification area and a session bus, the simulated
    // display and `settings` (none: the defaults, disabled mode).
    void Begin(const QByteArray& settings = {}) {
        session = std::make_unique<DesktopSession>(true);
        ASSERT_TRUE(session->Ready()) << "no Xvfb (or trayer) for the test desktop";
        ASSERT_TRUE(session->StartSessionBus()) << "no dbus-daemon for the test desktop";
        session->WriteFile(session->SimulationFile(), VelkDisplay);
        if (!settings.isEmpty()) {
            QDir().mkpath(session->Path("home/.config/lumen-tone-keeper"));
            session->WriteFile(session->SettingsFile(), settings);
        }
        QDBusConnection bus = QDBusConnection::connectToBus(session->SessionBusAddress(), ConnectionName);
        connected_ = true;
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
    }

    QDBusConnection Bus() const { return QDBusConnection(ConnectionName); }

    // The program is up: it owns its name, its window exists and the stored
    // mode has reached the display.
    QProcess& StartProgramOnTheBus() {
        QProcess& program = session->StartProgram();
        EXPECT_TRUE(WaitUntil([&] { return Bus().interface()->isServiceRegistered(Service).value(); }, StartUpLimit))
            << "the program took no name on the session bus";
        EXPECT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));
        // The name is taken before the window exists; the object comes with it.
        EXPECT_TRUE(WaitUntil([&] { return ObjectAnswers(); }, StartUpLimit)) << "no object on the bus";
        return program;
    }

    bool ObjectAnswers() const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, ObjectPath, PropertiesInterface, QStringLiteral("Get"));
        call << Interface << QStringLiteral("Mode");
        return Bus().call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }

    QDBusMessage Call(const QString& method, const QVariantList& arguments = {}) const {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, method);
        call.setArguments(arguments);
        return Bus().call(call, QDBus::Block, 10000);
    }

    QVariant Property(const QString& name) const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, ObjectPath, PropertiesInterface, QStringLiteral("Get"));
        call << Interface << name;
        const QDBusMessage reply = Bus().call(call, QDBus::Block, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            ADD_FAILURE() << "Get " << name.toStdString() << ": " << reply.errorMessage().toStdString();
            return {};
        }
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    bool PropertyBecomes(const QString& name, const QVariant& value, std::chrono::milliseconds limit = 15s) const {
        return WaitUntil([&] { return Property(name) == value; }, limit);
    }

    QString StoredColorMode() const {
        const QByteArray text = session->ReadFile(session->SettingsFile());
        const qsizetype at = text.indexOf("ColorMode=");
        return at < 0 ? QString() : QString::fromLatin1(text.mid(at + 10).split('\n').value(0).trimmed());
    }
    // Choices are saved within a second of being made.
    bool ColorModeStoredAs(const QString& value) const {
        return WaitUntil([&] { return StoredColorMode() == value; }, 2s);
    }
    bool SettingsHold(const QByteArray& line) const {
        return WaitUntil([&] { return session->ReadFile(session->SettingsFile()).contains(line); }, 2s);
    }

    // ltkctl on this desktop: exit status and standard output.
    std::pair<int, QString> RunLtkctl(const QStringList& arguments) const {
        const auto process = session->Start(Ltkctl, arguments);
        process->waitForFinished(20000);
        return {process->exitCode(), QString::fromUtf8(process->readAllStandardOutput())};
    }

    static inline const QString ConnectionName = QStringLiteral("keeper-bus-e2e");
    std::unique_ptr<DesktopSession> session;

private:
    bool connected_ = false;
};

TEST_F(KeeperBusE2ETest, PropertiesFollowTheProgramAndTheMethodsActAsTheTrayMenu) {
    Begin();
    ChangeRecorder recorder;
    ASSERT_TRUE(Bus().connect(Service, ObjectPath, PropertiesInterface, QStringLiteral("PropertiesChanged"), &recorder,
                              SLOT(Changed(QString, QVariantMap, QStringList))));
    StartProgramOnTheBus();

    // The stored default, disabled: the neutral matrix went out.
    EXPECT_TRUE(WaitUntil([&] { return ListOf<double>(Property("LastMatrix")) == NeutralGains; }, 15s));
    EXPECT_EQ(Property("Mode").toString(), "disabled");
    EXPECT_EQ(Property("Preset").toInt(), 0);
    EXPECT_EQ(Property("DisplayName").toString(), "Velk VX27");
    EXPECT_TRUE(Property("DisplayPresent").toBool());
    EXPECT_TRUE(ListOf<int>(Property("LastReading")).isEmpty()) << "a reading before any automatic turn";

    // Preset 9 is "D65" under "350Lux", stored as the menu stores it.
    const int writes = session->StateValue("MatrixWrites").toInt();
    ASSERT_EQ(Call("SetPreset", {9}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(PropertyBecomes("Mode", "manual"));
    EXPECT_EQ(Property("Preset").toInt(), 9);
    EXPECT_TRUE(ColorModeStoredAs("193")) << StoredColorMode().toStdString();
    // The display's keeper writes it on its own thread, right after the answer.
    EXPECT_TRUE(WaitUntil([&] { return session->StateValue("MatrixWrites").toInt() > writes; }, 5s));
    EXPECT_NE(session->StateValue("Matrix"), NeutralOnTheWire);
    EXPECT_TRUE(WaitUntil([&] { return recorder.Saw("Mode", "manual") && recorder.Saw("Preset", 9); }, 10s))
        << "no PropertiesChanged for the preset";

    // The word ltkctl takes for it.
    ASSERT_EQ(Call("SetMode", {QStringLiteral("auto")}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(PropertyBecomes("Mode", "automatic"));
    EXPECT_EQ(Property("Preset").toInt(), 0) << "no preset is in force in the automatic mode";
    EXPECT_TRUE(ColorModeStoredAs("192")) << StoredColorMode().toStdString() << "the preset code is kept";
    EXPECT_TRUE(WaitUntil([&] { return ListOf<int>(Property("LastReading")) == SensorCounts; }, 20s));
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const auto& change : recorder.changes)
                if (ListOf<int>(change.changed.value("LastReading")) == SensorCounts) return true;
            return false;
        },
        10s))
        << "no PropertiesChanged for the reading";

    for (const int brightness : {200, 255, 0}) {
        ASSERT_EQ(Call("SetBrightness", {brightness}).type(), QDBusMessage::ReplyMessage) << brightness;
        EXPECT_EQ(session->StateValue("VCP10"), QString::number(brightness));
    }

    ASSERT_EQ(Call("SetMode", {QStringLiteral("disabled")}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(PropertyBecomes("Mode", "disabled"));
    EXPECT_TRUE(ColorModeStoredAs("194")) << StoredColorMode().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return session->StateValue("Matrix") == NeutralOnTheWire; }, 10s));
    EXPECT_TRUE(WaitUntil([&] { return ListOf<double>(Property("LastMatrix")) == NeutralGains; }, 10s));

    // The manual mode resumes the remembered preset, as the panel's choice does.
    ASSERT_EQ(Call("SetMode", {QStringLiteral("manual")}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(PropertyBecomes("Mode", "manual"));
    EXPECT_EQ(Property("Preset").toInt(), 9);
    EXPECT_TRUE(WaitUntil([&] { return session->StateValue("Matrix") != NeutralOnTheWire; }, 10s));

    for (const auto& change : recorder.changes) EXPECT_EQ(change.interface, Interface);
}

TEST_F(KeeperBusE2ETest, BadArgumentsGetAnErrorNamingTheCauseAndChangeNothing) {
    Begin("[CurrentUserSettings]\nColorMode=97\n");  // manual, 64 lux under D50
    StartProgramOnTheBus();
    ASSERT_TRUE(PropertyBecomes("Preset", 5));
    QThread::msleep(1000);  // the mode's start is behind it
    const QByteArray settings = session->ReadFile(session->SettingsFile());
    const QString messages = session->StateValue("Messages");

    struct Case {
        const char* method;
        QVariant argument;
        QString error;  // empty: any error
        const char* says;
    };
    const Case cases[] = {
        {"SetMode", QStringLiteral("bright"), InvalidArgs, "unknown mode 'bright'"},
        {"SetMode", QString(), InvalidArgs, "unknown mode ''"},
        {"SetMode", QStringLiteral("Automatic"), InvalidArgs, "unknown mode"},
        {"SetPreset", 0, InvalidArgs, "preset 0 is outside 1 to 9"},
        {"SetPreset", 10, InvalidArgs, "preset 10"},
        {"SetPreset", -1, InvalidArgs, "preset -1"},
        {"SetBrightness", 256, InvalidArgs, "brightness 256 is outside 0 to 255"},
        {"SetBrightness", -1, InvalidArgs, "brightness -1"},
        {"ShowWindow", QStringLiteral("now"), InvalidArgs, "takes no arguments"},
        {"SetPreset", QStringLiteral("3"), {}, ""},  // a string where a number belongs
        {"SetMode", 1, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.argument.toString().toStdString());
        const QDBusMessage reply = Call(QString::fromLatin1(c.method), {c.argument});
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(reply.errorName(), c.error);
        }
        EXPECT_TRUE(reply.errorMessage().contains(QString::fromLatin1(c.says))) << reply.errorMessage().toStdString();
    }
    EXPECT_EQ(Call("NoSuchMethod").type(), QDBusMessage::ErrorMessage);

    EXPECT_EQ(Property("Mode").toString(), "manual");
    EXPECT_EQ(Property("Preset").toInt(), 5);
    EXPECT_EQ(session->ReadFile(session->SettingsFile()), settings);
    EXPECT_EQ(session->StateValue("Messages"), messages) << "the display received something";
}

TEST_F(KeeperBusE2ETest, PropertiesChangedCarriesExactlyWhatChanged) {
    Begin("[CurrentUserSettings]\nColorMode=193\n");  // manual, 350 lux under D65
    StartProgramOnTheBus();
    ASSERT_TRUE(PropertyBecomes("Preset", 9));
    ASSERT_TRUE(WaitUntil([&] { return ListOf<double>(Property("LastMatrix")).size() == 9; }, 15s));
    // The properties as text, arrays unpacked, to tell which ones changed.
    const auto snapshot = [&] {
        std::map<QString, QString> values;
        for (const char* name : {"Mode", "Preset", "DisplayName", "DisplayPresent"})
            values[name] = Property(name).toString();
        QStringList matrix, reading;
        for (double gain : ListOf<double>(Property("LastMatrix"))) matrix << QString::number(gain);
        for (int count : ListOf<int>(Property("LastReading"))) reading << QString::number(count);
        values["LastMatrix"] = matrix.join(' ');
        values["LastReading"] = reading.join(' ');
        return values;
    };
    const std::map<QString, QString> before = snapshot();
    ChangeRecorder recorder;
    ASSERT_TRUE(Bus().connect(Service, ObjectPath, PropertiesInterface, QStringLiteral("PropertiesChanged"), &recorder,
                              SLOT(Changed(QString, QVariantMap, QStringList))));

    ASSERT_EQ(Call("SetMode", {QStringLiteral("disabled")}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Saw("Mode", "disabled"); }, 10s)) << "no PropertiesChanged for Mode";
    ASSERT_TRUE(WaitUntil([&] { return ListOf<double>(Property("LastMatrix")) == NeutralGains; }, 10s));
    WaitUntil([] { return false; }, 1s);  // what else the switch announces
    const std::map<QString, QString> after = snapshot();
    std::set<QString> changed;
    for (const auto& [name, value] : after)
        if (before.at(name) != value) changed.insert(name);
    ASSERT_EQ(changed, (std::set<QString>{"Mode", "Preset", "LastMatrix"}));
    std::set<QString> announced;
    for (const auto& change : recorder.changes)
        for (const QString& name : change.changed.keys())
            if (after.count(name)) announced.insert(name);
    EXPECT_EQ(announced, changed);

    // The same mode again changes nothing, and nothing is announced.
    recorder.changes.clear();
    ASSERT_EQ(Call("SetMode", {QStringLiteral("disabled")}).type(), QDBusMessage::ReplyMessage);
    WaitUntil([] { return false; }, 1500ms);
    EXPECT_TRUE(recorder.changes.empty()) << recorder.changes.front().changed.keys().join(' ').toStdString();
}

TEST_F(KeeperBusE2ETest, ShowWindowAndASecondStartShowTheHiddenWindow) {
    for (const char* how : {"ShowWindow", "second start"}) {
        SCOPED_TRACE(how);
        Begin();
        QProcess& first = StartProgramOnTheBus();
        ASSERT_TRUE(session->Windows(MainTitle, true).isEmpty()) << "the main window should be hidden in the tray";
        if (std::string(how) == "ShowWindow") {
            ASSERT_EQ(Call("ShowWindow").type(), QDBusMessage::ReplyMessage);
        } else {
            QProcess& second = session->StartProgram();
            ASSERT_TRUE(second.waitForFinished(20000));
            EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(second.exitCode(), 0);
        }
        EXPECT_TRUE(WaitUntil([&] { return !session->Windows(MainTitle, true).isEmpty(); }, 10s))
            << "the running copy's window was not shown";
        EXPECT_EQ(session->Windows(MainTitle, false).size(), 1) << "a second main window";
        EXPECT_EQ(first.state(), QProcess::Running);
        TearDown();
    }
}

// A copy whose windows the X11 search cannot see (as a Wayland-native one's)
// and one on the X server (as an XWayland one), on one session bus: which
// ever starts second ends with status 0 and shows the first copy's window,
// without starting the monitor link. Qt's offscreen platform stands in for
// Wayland; without $DISPLAY that copy cannot see X windows either.
TEST_F(KeeperBusE2ETest, OneCopyPerSessionBusWhateverDisplayServerEachIsOn) {
    struct Case {
        const char* what;
        const char* firstPlatform;
        const char* secondPlatform;
        bool secondSeesX;
    };
    for (const Case& c :
         {Case{"non-X copy first", "offscreen", "xcb", true}, Case{"X copy first", "xcb", "offscreen", false}}) {
        SCOPED_TRACE(c.what);
        Begin();
        const QString display = session->Display();
        session->SetEnvironment("QT_QPA_PLATFORM", c.firstPlatform);
        QProcess& first = session->StartProgram();
        ASSERT_TRUE(WaitUntil([&] { return Bus().interface()->isServiceRegistered(Service).value(); }, StartUpLimit));
        ASSERT_TRUE(WaitUntil([&] { return session->StateValue("MatrixWrites").toInt() >= 1; }, StartUpLimit));
        const bool firstOnX = std::string(c.firstPlatform) == "xcb";
        if (firstOnX) {
            ASSERT_TRUE(session->Windows(MainTitle, true).isEmpty()) << "hidden in the tray at first";
        }
        const QString linkStarts = session->StateValue("InstallDriverCalls", "Simulation");

        // Every ShowWindow on the bus, as the bus carries it.
        const auto monitor =
            session->Start(QStringLiteral("dbus-monitor"),
                           {"--address", session->SessionBusAddress(),
                            "type='method_call',interface='com.velk.LumenToneKeeper1',member='ShowWindow'"});
        ASSERT_TRUE(monitor->waitForReadyRead(10000)) << "dbus-monitor did not start";
        QByteArray monitored = monitor->readAllStandardOutput();

        session->SetEnvironment("QT_QPA_PLATFORM", c.secondPlatform);
        session->SetEnvironment("DISPLAY", c.secondSeesX ? display : QString());
        QProcess& second = session->StartProgram();
        session->SetEnvironment("DISPLAY", display);  // for the test's own X clients
        ASSERT_TRUE(second.waitForFinished(30000)) << "both copies run";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(WaitUntil(
            [&] {
                monitor->waitForReadyRead(100);
                monitored += monitor->readAllStandardOutput();
                return monitored.contains("member=ShowWindow");
            },
            10s))
            << "the second start did not ask the first to show its window";
        if (firstOnX) {
            EXPECT_TRUE(WaitUntil([&] { return !session->Windows(MainTitle, true).isEmpty(); }, 10s))
                << "the running copy's window was not shown";
        }
        EXPECT_LE(session->Windows(MainTitle, false).size(), 1) << "a second main window";
        EXPECT_EQ(session->StateValue("InstallDriverCalls", "Simulation"), linkStarts) << "the second started the link";
        EXPECT_EQ(first.state(), QProcess::Running);
        StopProgram(*monitor);
        TearDown();
    }
}

// Started at the same moment, neither finds the other's window yet: the
// session bus name decides, and the copy that did not get it ends.
TEST_F(KeeperBusE2ETest, TwoCopiesStartedTogetherLeaveOneRunning) {
    Begin();
    QProcess& one = session->StartProgram();
    QProcess& other = session->StartProgram();
    // The wait's own event handling may have seen an end already.
    const auto hasEnded = [](QProcess& program) {
        return program.state() == QProcess::NotRunning || program.waitForFinished(50);
    };
    ASSERT_TRUE(WaitUntil([&] { return hasEnded(one) || hasEnded(other); }, StartUpLimit)) << "both copies run";
    QProcess& ended = one.state() == QProcess::NotRunning ? one : other;
    QProcess& running = &ended == &one ? other : one;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit));
    EXPECT_EQ(session->Windows(MainTitle, false).size(), 1);
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_EQ(session->StateValue("InstallDriverCalls", "Simulation"), "1") << "both started the monitor link";
}

TEST_F(KeeperBusE2ETest, LtkctlDrivesTheRunningProgramAndSaysWhenItIsGone) {
    Begin();
    QProcess& program = StartProgramOnTheBus();
    ASSERT_TRUE(WaitUntil([&] { return ListOf<double>(Property("LastMatrix")) == NeutralGains; }, 15s));

    auto [status, out] = RunLtkctl({"status"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "mode: disabled\npreset: none\ndisplay: Velk VX27\npresent: yes\nsensor: ok\nreading: none\n"
                   "matrix: 1024.000 0.000 0.000 0.000 1024.000 0.000 0.000 0.000 1024.000\n"
                   "writes: today 1 (matrix 1, brightness 0), in all 1\n");

    EXPECT_EQ(RunLtkctl({"preset", "4"}).first, 0);  // 64 lux under A
    EXPECT_TRUE(PropertyBecomes("Preset", 4));
    EXPECT_TRUE(ColorModeStoredAs("81")) << StoredColorMode().toStdString();
    std::tie(status, out) = RunLtkctl({"status"});
    EXPECT_TRUE(out.startsWith("mode: manual\npreset: 4\n")) << out.toStdString();
    EXPECT_EQ(RunLtkctl({"preset", "10"}).first, 2);
    EXPECT_EQ(RunLtkctl({"preset", "9"}).first, 0);
    EXPECT_TRUE(PropertyBecomes("Preset", 9));
    EXPECT_EQ(RunLtkctl({"brightness", "255"}).first, 0);
    EXPECT_EQ(session->StateValue("VCP10"), "255");
    EXPECT_EQ(RunLtkctl({"brightness", "256"}).first, 2);
    EXPECT_EQ(RunLtkctl({"mode", "bright"}).first, 2);
    EXPECT_EQ(session->StateValue("VCP10"), "255");

    EXPECT_EQ(RunLtkctl({"mode", "auto"}).first, 0);
    EXPECT_TRUE(PropertyBecomes("Mode", "automatic"));
    EXPECT_TRUE(WaitUntil([&] { return RunLtkctl({"status"}).second.contains("reading: 1436 1249 677 254\n"); }, 20s));
    EXPECT_EQ(RunLtkctl({"mode", "disabled"}).first, 0);
    EXPECT_TRUE(PropertyBecomes("Mode", "disabled"));

    EXPECT_EQ(RunLtkctl({"show"}).first, 0);
    EXPECT_TRUE(WaitUntil([&] { return !session->Windows(MainTitle, true).isEmpty(); }, 10s));

    // Refused by the program: the display does not take the value.
    session->WriteFile(session->SimulationFile(), VelkDisplay + "StopAnsweringAfter=0\n");
    EXPECT_TRUE(WaitUntil(
        [&] {
            return RunLtkctl({"brightness", "10"}).first == 1;
        },
        20s))
        << "a brightness the display did not take is status 1";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    ASSERT_TRUE(WaitUntil([&] { return !Bus().interface()->isServiceRegistered(Service).value(); }, 10s));
    for (const char* command : {"status", "show"}) EXPECT_EQ(RunLtkctl({command}).first, 3) << command;
    EXPECT_EQ(RunLtkctl({"mode", "auto"}).first, 3);
    EXPECT_EQ(RunLtkctl({"preset", "2"}).first, 3);
}

// The name is taken first thing, the object comes seconds later (after the
// splash): ltkctl run in between waits for it and does what it was asked.
TEST_F(KeeperBusE2ETest, LtkctlRightAfterTheStartWaitsForTheProgramAndActs) {
    Begin();  // the default, disabled mode
    session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return Bus().interface()->isServiceRegistered(Service).value(); }, StartUpLimit));
    QDBusMessage early = QDBusMessage::createMethodCall(Service, ObjectPath, PropertiesInterface, "Get");
    early << Interface << QStringLiteral("Mode");
    ASSERT_EQ(Bus().call(early, QDBus::Block, 10000).errorName(), "org.freedesktop.DBus.Error.UnknownObject")
        << "the object was there already: nothing to wait for";

    const auto ltkctl = session->Start(Ltkctl, {"mode", "manual"});
    ASSERT_TRUE(ltkctl->waitForFinished(StartUpLimit.count() * 1000));
    EXPECT_EQ(ltkctl->exitCode(), 0) << ltkctl->readAllStandardError().toStdString();
    EXPECT_EQ(ltkctl->readAllStandardError(), "");
    EXPECT_EQ(Property("Mode").toString(), "manual");
}

// A name owner that never answers (no object; an object whose thread is
// stuck): ltkctl gives up after its bound with status 3 and says why, and
// does not go around it to the display.
TEST_F(KeeperBusE2ETest, LtkctlGivesUpOnANameOwnerThatNeverAnswers) {
    Begin();
    ASSERT_TRUE(Bus().registerService(Service));
    constexpr int boundMs = 700;
    session->SetEnvironment("LTK_START_WAIT_MS", QString::number(boundMs));
    QObject stuck;  // its calls wait for this thread, which waits for ltkctl
    for (const bool withObject : {false, true}) {
        if (withObject) {
            ASSERT_TRUE(Bus().registerObject(ObjectPath, &stuck, QDBusConnection::ExportAllContents));
        }
        for (const QStringList& words : {QStringList{"mode", "manual"}, QStringList{"brightness", "10"}}) {
            SCOPED_TRACE(words.join(' ').toStdString() + (withObject ? ", an object" : ", no object"));
            QElapsedTimer clock;
            clock.start();
            const auto ltkctl = session->Start(Ltkctl, words);
            ASSERT_TRUE(ltkctl->waitForFinished(20000));
            const qint64 took = clock.elapsed();
            EXPECT_EQ(ltkctl->exitCode(), 3);
            EXPECT_EQ(ltkctl->readAllStandardError().toStdString(),
                      "ltkctl " + words[0].toStdString() +
                          ": Lumen Tone Keeper holds its name on the session bus but did not answer within 0.7 s\n");
            EXPECT_GE(took, boundMs) << "it did not wait";
            EXPECT_LT(took, boundMs + 5000) << "it waited past its bound";
        }
    }
    EXPECT_EQ(session->StateValue("VCP10"), "") << "the display was written around the name's owner";
}

// The simulated display stops answering while the automatic mode runs, then
// answers again: one notice for each, in the interface's language, through
// the desktop's notification service.
TEST_F(KeeperBusE2ETest, NoticesComeOnceWhenTheDisplayStopsAnsweringAndOnceWhenItAnswersAgain) {
    struct Case {
        const char* language;
        const char* lost;
        const char* back;
    };
    for (const Case& c : {Case{"English", "The display stopped answering", "The display answers again"},
                          Case{"日本語", "ディスプレイが応答しなくなりました", "ディスプレイが再び応答しています"}}) {
        SCOPED_TRACE(c.language);
        Begin("[CurrentUserSettings]\nColorMode=0\n[CurrentLanguageSettings]\nCurrentLanguage=" +
              QByteArray(c.language) + "\n");
        const QString notices = session->Path("notices.txt");
        const auto server = session->Start(NotificationServer, {notices});
        ASSERT_TRUE(server->waitForReadyRead(10000)) << "the stand-in notification service did not start";
        const auto lines = [&] {
            return QString::fromUtf8(session->ReadFile(notices)).split(u'\n', Qt::SkipEmptyParts);
        };
        // The 10 s of silence that make a display gone, in 2.5 s.
        session->SetEnvironment(QStringLiteral("LTK_TIME_SCALE"), QStringLiteral("4"));

        StartProgramOnTheBus();
        ASSERT_TRUE(WaitUntil([&] { return ListOf<int>(Property("LastReading")) == SensorCounts; }, 20s));
        QThread::msleep(1000);
        EXPECT_TRUE(lines().isEmpty()) << "a notice while the display answers";

        session->WriteFile(session->SimulationFile(), VelkDisplay + "StopAnsweringAfter=0\n");
        ASSERT_TRUE(WaitUntil([&] { return lines().size() >= 1; }, 30s)) << "no notice that the display stopped";
        EXPECT_TRUE(PropertyBecomes("DisplayPresent", false, 5s));
        QThread::msleep(4000);  // several automatic turns without an answer
        ASSERT_EQ(lines().size(), 1) << lines().join('\n').toStdString();
        EXPECT_TRUE(lines()[0].contains(QString::fromUtf8(c.lost))) << lines()[0].toStdString();

        session->WriteFile(session->SimulationFile(), VelkDisplay);
        ASSERT_TRUE(WaitUntil([&] { return lines().size() >= 2; }, 20s)) << "no notice that the display is back";
        EXPECT_TRUE(PropertyBecomes("DisplayPresent", true, 5s));
        QThread::msleep(3000);
        ASSERT_EQ(lines().size(), 2) << lines().join('\n').toStdString();
        EXPECT_TRUE(lines()[1].contains(QString::fromUtf8(c.back))) << lines()[1].toStdString();
        // The notice that the display is back takes the place of the first.
        EXPECT_TRUE(lines()[0].startsWith("0\t"));
        EXPECT_TRUE(lines()[1].startsWith("1\t"));
        TearDown();
    }
}

// The fade time and the strength over the bus and ltkctl: checked, stored,
// announced and applied; a value out of range changes and stores nothing.
TEST_F(KeeperBusE2ETest, FadeTimeAndStrengthAreSetCheckedStoredAndAnnounced) {
    Begin("[CurrentUserSettings]\nColorMode=193\n");  // manual, 350 lux under D65
    ChangeRecorder recorder;
    ASSERT_TRUE(Bus().connect(Service, ObjectPath, PropertiesInterface, QStringLiteral("PropertiesChanged"), &recorder,
                              SLOT(Changed(QString, QVariantMap, QStringList))));
    StartProgramOnTheBus();
    ASSERT_TRUE(PropertyBecomes("Preset", 9));
    EXPECT_EQ(Property("TransitionMs").toInt(), 0);
    EXPECT_EQ(Property("Strength").toInt(), 100);

    ASSERT_EQ(Call("SetTransition", {3000}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(RunLtkctl({"strength", "40"}).first, 0);
    EXPECT_TRUE(PropertyBecomes("TransitionMs", 3000));
    EXPECT_TRUE(PropertyBecomes("Strength", 40));
    EXPECT_TRUE(WaitUntil([&] { return recorder.Saw("TransitionMs", 3000) && recorder.Saw("Strength", 40); }, 10s))
        << "no PropertiesChanged for the fade time or the strength";
    EXPECT_TRUE(SettingsHold("TransitionMs=3000\n"));
    EXPECT_TRUE(SettingsHold("AdaptationStrength=40\n")) << session->ReadFile(session->SettingsFile()).toStdString();

    // A preset fades in: the display gets several matrices on the way (as
    // many as keep each step unseen: seven from 350 lux under D65 to 1 lux under A).
    const int writes = session->StateValue("MatrixWrites").toInt();
    ASSERT_EQ(Call("SetPreset", {1}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitUntil([&] { return session->StateValue("MatrixWrites").toInt() >= writes + 7; }, 15s))
        << session->StateValue("MatrixWrites").toStdString();

    struct Case {
        const char* method;
        int argument;
        const char* says;
    };
    for (const Case& c : {Case{"SetTransition", 10001, "fade time 10001 ms is outside 0 to 10000"},
                          Case{"SetTransition", -1, "fade time -1"}, Case{"SetStrength", 101, "strength 101 %"},
                          Case{"SetStrength", -5, "strength -5"}}) {
        const QDBusMessage reply = Call(QString::fromLatin1(c.method), {c.argument});
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.method;
        EXPECT_EQ(reply.errorName(), InvalidArgs);
        EXPECT_TRUE(reply.errorMessage().contains(QString::fromLatin1(c.says))) << reply.errorMessage().toStdString();
    }
    const QByteArray kept = session->ReadFile(session->SettingsFile());
    EXPECT_EQ(RunLtkctl({"transition", "20000"}).first, 2);
    EXPECT_EQ(RunLtkctl({"strength", "200"}).first, 2);
    EXPECT_EQ(Property("TransitionMs").toInt(), 3000);
    EXPECT_EQ(Property("Strength").toInt(), 40);
    EXPECT_EQ(session->ReadFile(session->SettingsFile()), kept);

    // The upper bounds are in range.
    EXPECT_EQ(RunLtkctl({"transition", "10000"}).first, 0);
    EXPECT_EQ(RunLtkctl({"strength", "100"}).first, 0);
    EXPECT_TRUE(PropertyBecomes("TransitionMs", 10000));
    EXPECT_TRUE(PropertyBecomes("Strength", 100));
    // Saved within a second, off the interface thread.
    EXPECT_TRUE(SettingsHold("TransitionMs=10000\n")) << session->ReadFile(session->SettingsFile()).toStdString();
    EXPECT_TRUE(SettingsHold("AdaptationStrength=100\n")) << session->ReadFile(session->SettingsFile()).toStdString();
}

// A display that answers while its sensor never answers the blue channel,
// then the program ended by SIGTERM in the automatic mode, three times: no
// notice, DisplayPresent stays true, and `ltkctl status` tells the fault.
TEST_F(KeeperBusE2ETest, ASensorFaultAndTheEndOfTheProgramRaiseNoNotice) {
    Begin("[CurrentUserSettings]\nColorMode=0\n");
    const QString notices = session->Path("notices.txt");
    const auto server = session->Start(NotificationServer, {notices});
    ASSERT_TRUE(server->waitForReadyRead(10000)) << "the stand-in notification service did not start";
    ChangeRecorder recorder;
    ASSERT_TRUE(Bus().connect(Service, ObjectPath, PropertiesInterface, QStringLiteral("PropertiesChanged"), &recorder,
                              SLOT(Changed(QString, QVariantMap, QStringList))));

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        session->WriteFile(session->SimulationFile(), VelkDisplay);
        session->SetEnvironment(QStringLiteral("LTK_TIME_SCALE"), run == 0 ? QStringLiteral("4") : QStringLiteral("1"));
        QProcess& program = StartProgramOnTheBus();
        ASSERT_TRUE(WaitUntil([&] { return ListOf<int>(Property("LastReading")) == SensorCounts; }, 20s));
        if (run == 0) {
            session->WriteFile(session->SimulationFile(), VelkDisplay + "SilentChannel=2\n");
            EXPECT_TRUE(PropertyBecomes("SensorFault", true, 20s));
            // Longer than the display would take to count as gone, and than
            // the flips of a sensor fault taken for an absence: 20 s of the
            // link clock, sped up four times in the first run.
            QThread::sleep(5);
            const auto [status, out] = RunLtkctl({"status"});
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(out.contains("present: yes\nsensor: fault\n")) << out.toStdString();
            session->WriteFile(session->SimulationFile(), VelkDisplay);
            EXPECT_TRUE(PropertyBecomes("SensorFault", false, 20s));
        }
        // Mid-turn: readings take most of the loop's time.
        QThread::msleep(300 + 700 * run);
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 0);
        WaitUntil([&] { return !Bus().interface()->isServiceRegistered(Service).value(); }, 10s);
    }
    QThread::msleep(1000);  // a notice's call on its way
    EXPECT_TRUE(session->ReadFile(notices).isEmpty()) << session->ReadFile(notices).toStdString();
    EXPECT_FALSE(recorder.Saw("DisplayPresent", false));
}

TEST_F(KeeperBusE2ETest, AFloodOfCallsIsAnsweredAndLeavesTheInterfaceAnswering) {
    Begin("[CurrentUserSettings]\nColorMode=0\nAutoStartEnabled=0\n");
    StartProgramOnTheBus();
    const QStringList modes{QStringLiteral("auto"), QStringLiteral("manual"), QStringLiteral("disabled")};
    // `count` calls at once; `kinds` of them cycle through every kind that
    // changes something (1: brightness alone).
    const auto flood = [&](int count, int kinds) {
        std::vector<QDBusPendingCall> calls;
        for (int i = 0; i < count; ++i) {
            QDBusMessage call;
            switch (i % kinds) {
            case 0:
                call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("SetBrightness"));
                call << i % 256;
                break;
            case 1:
                call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("SetTransition"));
                call << (i * 10) % 10001;
                break;
            case 2:
                call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("SetStrength"));
                call << i % 101;
                break;
            case 3:
                call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("SetPreset"));
                call << 1 + i % 9;
                break;
            default:
                call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("SetMode"));
                call << modes[i % 3];
                break;
            }
            calls.push_back(Bus().asyncCall(call, 10000));
        }
        QElapsedTimer asked;
        asked.start();
        QDBusMessage get =
            QDBusMessage::createMethodCall(Service, ObjectPath, PropertiesInterface, QStringLiteral("Get"));
        get << Interface << QStringLiteral("Mode");
        const QDBusMessage mode = Bus().call(get, QDBus::Block, 10000);
        const qint64 answeredIn = asked.elapsed();
        EXPECT_EQ(mode.type(), QDBusMessage::ReplyMessage) << mode.errorMessage().toStdString();
        // A generous bound for a loaded machine; the bench measures it closely.
        EXPECT_LT(answeredIn, 2000) << "Get Mode waited behind " << count << " calls";
        int failed = 0;
        for (QDBusPendingCall& call : calls) {
            call.waitForFinished();
            if (call.isError()) ++failed;
        }
        EXPECT_EQ(failed, 0) << "of " << count << " calls, every one is answered, none left to time out";
    };
    flood(300, 1);
    flood(500, 5);
}

}  // namespace

#include "KeeperBusE2ETest.moc"
