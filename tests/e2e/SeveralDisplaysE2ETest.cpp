// The real tray program on a desk of two Velk displays and one of another
// maker (one simulation file, three sections): each Velk display follows
// its own sensor, and one going away holds up no other.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <functional>
#include <memory>

#include "DesktopSession.h"
#include "KeeperBus.h"
#include "TestApplication.h"

namespace {

using namespace std::chrono_literals;

// Changes a simulated desk under a running program and watches the simulation's state values, the
// answers of ltkctl, the D-Bus interface and the notices file. The fixture's light and extra
// fields describe the desk: a test alters them and calls Desk, which rewrites the simulation file,
// and then polls until the expected value shows. Begin has to come before that, since it makes the
// session and starts the program. Expected matrices are computed by ltkctl through MatrixFor, and
// write counts taken before a change tell a fresh write from an old value still on show.
constexpr auto ReturnLimit = 10s;
const QString First = QStringLiteral("Display0");
const QString Other = QStringLiteral("Display1");
const QString Second = QStringLiteral("Display2");

// One sensor reading, in the channel order that the Sensor line, the status output and the bus
// reading share.
struct Light {
    int red, green, blue, white;
};
constexpr Light LightA{1436, 1249, 677, 254};
constexpr Light LightB{1000, 900, 800, 500};
constexpr Light LightC{700, 760, 900, 300};

// Builds one section of the simulation file. Both identity and extra must be empty or end in a
// newline, or the next key would run into them; LightB, for example, gives the line "Sensor=1000
// 900 800 500".
QByteArray Section(const QString& name, const QByteArray& identity, const Light& light, const QByteArray& extra) {
    return "[" + name.toLatin1() + "]\n" + identity + "Sensor=" + QByteArray::number(light.red) + ' ' +
           QByteArray::number(light.green) + ' ' + QByteArray::number(light.blue) + ' ' +
           QByteArray::number(light.white) + "\n" + extra;
}

// The Displays property each time PropertiesChanged announces it.
class DisplaysRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QList<KeeperBusDisplay>> announced;
public slots:
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&) {
        // PropertiesChanged is sent for other properties too, so signals without Displays are
        // passed over and do not count as announcements.
        if (interface != KeeperBus::Interface || !changed.contains(QStringLiteral("Displays"))) return;
        const QVariant value = changed.value(QStringLiteral("Displays"));
        // A list of a custom type inside a variant map arrives still marshalled as a
        // QDBusArgument. The cast can unpack it only after RegisterKeeperBusTypes has run, which
        // SetUpTestSuite sees to.
        announced.push_back(qdbus_cast<QList<KeeperBusDisplay>>(value.value<QDBusArgument>()));
    }
};

class SeveralDisplaysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureTestApplication(ApplicationKind::Core);
        RegisterKeeperBusTypes();
    }
    // Qt keeps named connections for the whole process. Without this, the next test's connectToBus
    // would get the old connection under that name, to the bus of an earlier session, instead of
    // one to its own.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("several-displays-test")); }

    // Both Velk displays in the automatic mode, the program started once both
    // show their first matrix; `beforeStart` runs on the desktop first.
    void Begin(const std::function<void()>& beforeStart = {}) {
        session = std::make_unique<DesktopSession>(true);
        ASSERT_TRUE(session->Ready()) << "no Xvfb (or trayer) for the test desktop";
        ASSERT_TRUE(session->StartSessionBus()) << "no dbus-daemon for the test desktop";
        // Placed after the session bus is up, which a notification service needs, and before the
        // program starts, so that environment values set here can reach it.
        if (beforeStart) beforeStart();
        Desk();
        QDir().mkpath(QFileInfo(session->SettingsFile()).path());
        session->WriteFile(session->SettingsFile(),
                           "[CurrentUserSettings]\nColorMode=0\nAutoStartEnabled=0\n" + settingsExtra);
        program = &session->StartProgram(QProcess::MergedChannels);
        ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit)) << "the program did not start up";
        // Waiting for both matrices gives every test a settled start: write counts read after
        // Begin are not disturbed by the first writes.
        ASSERT_TRUE(WaitUntil([&] { return Matrix(First) == MatrixFor(firstLight); }, 20s))
            << Matrix(First).toStdString();
        ASSERT_TRUE(WaitUntil([&] { return Matrix(Second) == MatrixFor(secondLight); }, 20s))
            << Matrix(Second).toStdString();
    }

    // The desk as it is now, the file replaced at once as a whole.
    void Desk() {
        QSaveFile file(session->SimulationFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // All three sections are written out each time from the fixture's fields, so whatever a
        // test set earlier stays in force until it changes the field. The other maker's display
        // shares firstLight and takes no extra keys.
        file.write(Section(First, "MonitorName=Velk VX27\nManufacturer=VLK\nProductCode=1234\nSerialNumber=SN0001\n",
                           firstLight, firstExtra) +
                   Section(Other, "MonitorName=DELL U2720Q\nManufacturer=DEL\nProductCode=A0B1\nSerialNumber=X1\n",
                           firstLight, {}) +
                   Section(Second, "MonitorName=Velk VX24\nManufacturer=VLK\nProductCode=1235\nSerialNumber=SN0002\n",
                           secondLight, secondExtra));
        ASSERT_TRUE(file.commit());
    }

    QString Matrix(const QString& section) const { return session->StateValue(QStringLiteral("Matrix"), section); }
    // A section with no such value yet counts as 0, because toInt on an empty string gives 0.
    int MatrixWrites(const QString& section) const {
        return session->StateValue(QStringLiteral("MatrixWrites"), section).toInt();
    }

    // The matrix `ltkctl gains --bytes` computes for a light, as the state file shows it.
    QString MatrixFor(const Light& light) const {
        const QByteArray out = Ltkctl({QStringLiteral("gains"), QStringLiteral("--bytes"), QString::number(light.red),
                                       QString::number(light.green), QString::number(light.blue), QStringLiteral("200"),
                                       QString::number(light.white)});
        const QList<QByteArray> bytes = out.simplified().split(' ');
        QStringList values;
        // Skips the first five bytes and joins the rest in pairs, high byte first: 04 00 becomes 4
        // * 256 + 0 = 1024. A single byte left at the end is not used. The results are joined by
        // spaces because the state file is compared as text.
        for (qsizetype i = 5; i + 1 < bytes.size(); i += 2)
            values << QString::number(bytes[i].toUInt(nullptr, 16) * 256 + bytes[i + 1].toUInt(nullptr, 16));
        return values.join(u' ');
    }

    // Runs ltkctl in the session's environment and blocks until it ends, for 20 s at most. The
    // status and error pointers may be null. A WaitUntil condition that calls this starts a new
    // process at each poll.
    QByteArray Ltkctl(const QStringList& arguments, int* status = nullptr, QByteArray* error = nullptr) const {
        QProcess ltkctl;
        ltkctl.setProcessEnvironment(session->Environment());
        ltkctl.start(QStringLiteral(LTK_BIN_DIR "/ltkctl"), arguments);
        ltkctl.waitForFinished(20000);
        if (status) *status = ltkctl.exitCode();
        if (error) *error = ltkctl.readAllStandardError();
        return ltkctl.readAllStandardOutput();
    }

    // The stand-in notification service, writing what it is told to
    // notices.txt; nothing when it does not come up.
    std::unique_ptr<QProcess> StartNotificationServer() const {
        // The service prints its first output once it owns the bus name, so a non-null result
        // means that notices sent from now on reach it. The caller must hold the pointer for as
        // long as the service is needed, since its destruction kills the process.
        auto server = session->Start(QStringLiteral(LTK_TEST_BIN_DIR "/ltk_notification_server"),
                                     {session->Path(QStringLiteral("notices.txt"))});
        if (!server->waitForReadyRead(10000)) return nullptr;
        return server;
    }

    std::unique_ptr<DesktopSession> session;
    // Not owned here: it points at the process StartProgram returned last, and is null until Begin
    // has got that far.
    QProcess* program = nullptr;
    Light firstLight = LightA;
    Light secondLight = LightB;
    // Extra lines for the first and second Velk display, such as "Unplugged=1\n". Assigning a new
    // value replaces all earlier ones, so "Port=1\n" also ends an unplug.
    QByteArray firstExtra;
    QByteArray secondExtra;
    // Read once, in Begin, so a test has to set it before that call.
    QByteArray settingsExtra;
};

TEST_F(SeveralDisplaysTest, EachVelkDisplayFollowsItsOwnSensorAndTheOtherMakersIsNeverWritten) {
    Begin();
    EXPECT_EQ(session->StateValue(QStringLiteral("Messages"), Other).toInt(), 0) << "another maker's display";

    const QByteArray status = Ltkctl({QStringLiteral("status")});
    // Numbers count the kept displays only: Display2 is display 2 because Display1, of the other
    // maker, is left out.
    EXPECT_TRUE(status.contains("display 1: Velk VX27\nserial: SN0001\nwhere: Display0\n")) << status.toStdString();
    EXPECT_TRUE(status.contains("display 2: Velk VX24\nserial: SN0002\nwhere: Display2\n")) << status.toStdString();
    EXPECT_TRUE(status.contains("reading: 1000 900 800 500\n")) << status.toStdString();

    // A light change on the second display re-writes that one only, and the
    // bus announces its new reading and matrix in Displays.
    QDBusConnection bus =
        QDBusConnection::connectToBus(session->SessionBusAddress(), QStringLiteral("several-displays-test"));
    // Its slot runs when this thread handles events, which happens inside the waits below.
    DisplaysRecorder recorder;
    ASSERT_TRUE(bus.connect(KeeperBus::Service, KeeperBus::Path, QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("PropertiesChanged"), &recorder,
                            SLOT(Changed(QString, QVariantMap, QStringList))));
    const int firstWrites = MatrixWrites(First);
    secondLight = LightC;
    Desk();
    EXPECT_TRUE(WaitUntil([&] { return Matrix(Second) == MatrixFor(LightC); }, 15s)) << Matrix(Second).toStdString();
    const QList<int> readingC{LightC.red, LightC.green, LightC.blue, LightC.white};
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Looks through all announcements, since later ones may follow the one wanted. Reading
            // and matrix must match within a single announcement, and the first display must be
            // listed in it although only the second changed.
            for (const QList<KeeperBusDisplay>& displays : recorder.announced)
                if (displays.size() == 2 && displays[1].reading == readingC && displays[1].matrix.size() == 9 &&
                    displays[1].serialNumber == "SN0002" && displays[1].present && displays[0].name == "Velk VX27")
                    return true;
            return false;
        },
        10s))
        << recorder.announced.size() << " announcements of Displays";
    // Gives a stray write to the first display time to show before its count is compared.
    QThread::sleep(2);
    EXPECT_EQ(MatrixWrites(First), firstWrites);
    EXPECT_EQ(Matrix(First), MatrixFor(LightA));

    // Brightness: one display by its number, then every kept display.
    Ltkctl({QStringLiteral("brightness"), QStringLiteral("40"), QStringLiteral("--display"), QStringLiteral("2")});
    EXPECT_TRUE(WaitUntil([&] { return session->StateValue(QStringLiteral("VCP10"), Second) == "40"; }, 10s));
    // Checked after the second display has its value, so the command is known to have been carried
    // out by then.
    EXPECT_TRUE(session->StateValue(QStringLiteral("VCP10"), First).isEmpty());
    Ltkctl({QStringLiteral("brightness"), QStringLiteral("60")});
    EXPECT_TRUE(WaitUntil(
        [&] {
            return session->StateValue(QStringLiteral("VCP10"), First) == "60" &&
                   session->StateValue(QStringLiteral("VCP10"), Second) == "60";
        },
        10s));
    EXPECT_EQ(session->StateValue(QStringLiteral("Messages"), Other).toInt(), 0);
    // Two displays are kept, so number 3 is out of range even though the desk has three; ltkctl
    // has to refuse it with status 2 and name the range.
    int exit = 0;
    QByteArray refused;
    Ltkctl({QStringLiteral("brightness"), QStringLiteral("40"), QStringLiteral("--display"), QStringLiteral("3")},
           &exit, &refused);
    EXPECT_EQ(exit, 2);
    EXPECT_TRUE(refused.contains("display 3 is outside 1 to 2")) << refused.toStdString();

    // One mode for all: disabled writes the neutral matrix to each.
    Ltkctl({QStringLiteral("mode"), QStringLiteral("disabled")});
    // The identity matrix scaled by 1024, in the text form of the state file.
    const QString neutral = QStringLiteral("1024 0 0 0 1024 0 0 0 1024");
    EXPECT_TRUE(WaitUntil([&] { return Matrix(First) == neutral && Matrix(Second) == neutral; }, 10s));
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(SeveralDisplaysTest, OneSwitchedOffOrRepluggedHoldsUpNeitherAndGetsItsMatrixBack) {
    Begin();
    // Off for a while: the first display keeps following its light meanwhile.
    secondExtra = "PoweredOff=1\n";
    firstLight = LightC;
    Desk();
    EXPECT_TRUE(WaitUntil([&] { return Matrix(First) == MatrixFor(LightC); }, 15s)) << Matrix(First).toStdString();
    // Read after the first display has its new matrix, which shows that the program kept working
    // while the second was off.
    const int writesWhileOff = MatrixWrites(Second);
    secondExtra.clear();
    Desk();
    // The matrix alone proves little, because the expected value is the same as before the loss.
    // The higher count shows that it was sent again.
    EXPECT_TRUE(WaitUntil([&] { return MatrixWrites(Second) > writesWhileOff && Matrix(Second) == MatrixFor(LightB); },
                          ReturnLimit))
        << "the second display holds " << Matrix(Second).toStdString();

    // Unplugged for a moment, then plugged into another port.
    secondExtra = "Unplugged=1\n";
    Desk();
    // Shorter than the 10 s after which an unplugged display is dropped, so the second one is
    // still kept when it comes back.
    QThread::sleep(4);
    const int writesWhileAway = MatrixWrites(Second);
    secondExtra = "Port=1\n";
    Desk();
    EXPECT_TRUE(WaitUntil([&] { return MatrixWrites(Second) > writesWhileAway && Matrix(Second) == MatrixFor(LightB); },
                          ReturnLimit))
        << "the second display holds " << Matrix(Second).toStdString();
    EXPECT_EQ(Matrix(First), MatrixFor(LightC));
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(SeveralDisplaysTest, OneUnpluggedForGoodLeavesTheListWithOneNoticeNamingIt) {
    std::unique_ptr<QProcess> server;
    Begin([&] {
        // The 10 s that make an unplug for good, in 2.5 s.
        session->SetEnvironment(QStringLiteral("LTK_TIME_SCALE"), QStringLiteral("4"));
        server = StartNotificationServer();
        ASSERT_TRUE(server) << "the stand-in notification service did not start";
    });
    // Reads the file afresh at each call, so the waits below see lines as the service appends
    // them. Each line is one Notify, and count gives the number of lines that contain a text.
    const auto lines = [&] {
        return QString::fromUtf8(session->ReadFile(session->Path(QStringLiteral("notices.txt"))))
            .split(u'\n', Qt::SkipEmptyParts);
    };
    const auto count = [&](const char* text) { return lines().filter(QString::fromUtf8(text)).size(); };
    secondExtra = "Unplugged=1\n";
    Desk();
    EXPECT_TRUE(WaitUntil([&] { return count("Velk VX24 was unplugged and is no longer kept.") == 1; }, 30s))
        << lines().join(u'\n').toStdString();
    EXPECT_EQ(count("Velk VX24 stopped answering."), 1) << lines().join(u'\n').toStdString();
    // With the second display gone from the list, a single block remains and no display has number
    // 2.
    EXPECT_TRUE(WaitUntil([&] { return !Ltkctl({QStringLiteral("status")}).contains("display 2:"); }, 5s));
    QThread::sleep(3);  // 12 s of the link clock, looks included
    EXPECT_EQ(count("unplugged"), 1) << "one notice, not one per look";
    EXPECT_EQ(count("Velk VX27"), 0) << "nothing said of the display that stayed";
    EXPECT_EQ(Matrix(First), MatrixFor(LightA));
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(SeveralDisplaysTest, AFurtherDisplaysSensorFaultIsToldInItsStatusBlockAndOnTheBus) {
    Begin();
    secondExtra = "SilentChannel=2\n";
    Desk();
    QByteArray status;
    EXPECT_TRUE(WaitUntil(
        [&] {
            status = Ltkctl({QStringLiteral("status")});
            const qsizetype second = status.indexOf("display 2:");
            // Splits the output at the second block: the fault must stand after that point and an
            // ok before it, in the first display's block. A missing text gives -1, which fails
            // both comparisons.
            return second > 0 && status.indexOf("sensor: fault", second) > second &&
                   status.left(second).contains("sensor: ok");
        },
        15s))
        << status.toStdString();
    QDBusConnection bus =
        QDBusConnection::connectToBus(session->SessionBusAddress(), QStringLiteral("several-displays-test"));
    QDBusMessage get = QDBusMessage::createMethodCall(
        KeeperBus::Service, KeeperBus::Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << KeeperBus::Interface << QStringLiteral("SensorFaults");
    const QDBusMessage reply = bus.call(get);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Get wraps the value in a variant, and the list inside it is still marshalled, hence the two
    // steps before the cast.
    const QList<bool> faults =
        qdbus_cast<QList<bool>>(reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>());
    // The faults are in the order of the display numbers: none for the first, one for the second.
    EXPECT_EQ(faults, (QList<bool>{false, true}));
    EXPECT_EQ(Matrix(Second), MatrixFor(LightB)) << "no matrix from an incomplete reading";
}

TEST_F(SeveralDisplaysTest, ADisplayRepluggedIntoAnotherPortIsBackWithinTenSeconds) {
    Begin();
    for (const QString& section : {First, Second}) {
        SCOPED_TRACE(section.toStdString());
        // A reference to the fixture's field, so the assignments below take effect at the next
        // Desk. The value also stays set after the round: the first display remains on its new
        // port while the second is moved.
        QByteArray& extra = section == First ? firstExtra : secondExtra;
        const Light light = section == First ? firstLight : secondLight;
        const int before = MatrixWrites(section);
        extra = "Unplugged=1\n";
        Desk();
        QThread::msleep(1500);
        QElapsedTimer unplugged;
        unplugged.start();
        extra = section == First ? "Port=1\n" : "Port=2\n";
        Desk();
        EXPECT_TRUE(WaitUntil([&] { return MatrixWrites(section) > before && Matrix(section) == MatrixFor(light); },
                              ReturnLimit));
        // The clock starts after the 1.5 s the display has already been away, so 8.5 s on it make
        // 10 s since the unplug.
        EXPECT_LT(unplugged.elapsed(), 10000 - 1500) << "back later than 10 s after the unplug";
    }
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(SeveralDisplaysTest, TheFirstDisplayAwayForLongIsLookedForUntilItIsBack) {
    // Twenty seconds away, on a link clock four times as fast.
    Begin([&] { session->SetEnvironment(QStringLiteral("LTK_TIME_SCALE"), QStringLiteral("4")); });
    firstExtra = "Unplugged=1\n";
    Desk();
    // Once the first display is dropped, the remaining one is alone in the list, so number 2
    // disappears whichever display it stood for.
    EXPECT_TRUE(WaitUntil([&] { return !Ltkctl({QStringLiteral("status")}).contains("display 2:"); }, 15s))
        << "it left the list once unplugged for good";
    QThread::sleep(3);
    firstExtra.clear();
    // A light different from the one before the unplug, so the matrix awaited below cannot be an
    // old one still shown.
    firstLight = LightC;
    Desk();
    EXPECT_TRUE(WaitUntil([&] { return Matrix(First) == MatrixFor(LightC); }, ReturnLimit))
        << "the first display holds " << Matrix(First).toStdString();
    const QByteArray status = Ltkctl({QStringLiteral("status")});
    EXPECT_TRUE(status.contains("Velk VX27") && status.contains("Velk VX24")) << status.toStdString();
}

TEST_F(SeveralDisplaysTest, QuickBrightnessCallsAreCoalescedAnsweredAndTheLastReachesTheDisplay) {
    Begin();
    QDBusConnection bus =
        QDBusConnection::connectToBus(session->SessionBusAddress(), QStringLiteral("several-displays-test"));
    std::vector<QDBusPendingCall> calls;
    for (int i = 0; i < 180; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(KeeperBus::Service, KeeperBus::Path, KeeperBus::Interface,
                                                           QStringLiteral("SetDisplayBrightness"));
        // The last call carries 253 instead of 179, well apart from the 0 to 178 before it, so the
        // final value cannot be mistaken for a neighbouring one.
        call << 2 << (i == 179 ? 253 : i);
        // Sent without waiting for the reply, so that calls pile up faster than they are answered.
        calls.push_back(bus.asyncCall(call, 20000));
    }
    QThread::msleep(300);
    // The program is told to end soon after the burst, so the checks below also cover what it does
    // with values and replies still open at that moment.
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(10000));
    EXPECT_EQ(session->StateValue(QStringLiteral("VCP10"), Second), "253") << "the last value asked";
    int answered = 0;
    for (QDBusPendingCall& call : calls) {
        // Replies are collected after the program has ended; a call it left unanswered would come
        // back as an error and lower the count.
        call.waitForFinished();
        if (!call.isError()) ++answered;
    }
    EXPECT_EQ(answered, 180) << "every call answered with the write that carried its value";
    EXPECT_LT(session->StateValue(QStringLiteral("VcpWrites"), Second).toInt(), 180)
        << "calls faster than the display takes them are coalesced";
}

TEST_F(SeveralDisplaysTest, AShortPowerOffIsMadeGoodInEveryModeForEveryDisplay) {
    Begin();
    // Off for `off`, around the moment the program next asks the first display
    // something: the manual mode asks only at the probe pace, and an off no
    // transfer saw can tell the program nothing.
    const auto offFor = [&](std::chrono::milliseconds off, std::chrono::milliseconds nextAskIn) {
        const auto queries = [&] { return session->StateValue(QStringLiteral("SensorQueries"), First).toInt(); };
        const int asked = queries();
        // Lines the test up with the program: a rise in the query count marks the moment of an
        // ask, from which the time to the next one is measured.
        ASSERT_TRUE(WaitUntil([&] { return queries() > asked; }, 10s));
        // Centres the off time on the next ask. With 5000 ms to go and 1000 ms off, it sleeps 4500
        // ms, and the display is off from about 4500 to 5500 ms. With 0 ms to go the difference is
        // negative and is raised to 0.
        QThread::msleep(std::max<qint64>(0, (nextAskIn - off / 2).count()));
        const int firstBefore = MatrixWrites(First), secondBefore = MatrixWrites(Second);
        // The matrices in force are read from the displays, because in the manual mode they do not
        // follow from the light.
        const QString firstMatrix = Matrix(First), secondMatrix = Matrix(Second);
        firstExtra = secondExtra = "PoweredOff=1\n";
        Desk();
        QThread::msleep(off.count());
        firstExtra.clear(), secondExtra.clear();
        Desk();
        // Back with their own neutral picture: the matrix in force goes again.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return MatrixWrites(First) > firstBefore && MatrixWrites(Second) > secondBefore &&
                       Matrix(First) == firstMatrix && Matrix(Second) == secondMatrix;
            },
            ReturnLimit))
            << MatrixWrites(First) - firstBefore << " and " << MatrixWrites(Second) - secondBefore
            << " writes after a power-off of " << off.count() << " ms";
    };
    for (auto off : {1000ms, 2000ms, 3000ms}) offFor(off, 0ms);  // every turn asks
    Ltkctl({QStringLiteral("preset"), QStringLiteral("5")});
    // Without this wait the next offFor could record the automatic matrix and then expect it back
    // in place of the preset's.
    ASSERT_TRUE(WaitUntil([&] { return Matrix(First) != MatrixFor(firstLight); }, 10s));
    for (auto off : {1000ms, 2000ms, 3000ms}) offFor(off, 5000ms);  // the probe pace
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(SeveralDisplaysTest, ASilentWhiteChannelInTheManualModeIsNoAbsenceAndRaisesNoNotice) {
    std::unique_ptr<QProcess> server;
    // More than 40 s of the link clock (64 s in 16).
    Begin([&] {
        session->SetEnvironment(QStringLiteral("LTK_TIME_SCALE"), QStringLiteral("4"));
        server = StartNotificationServer();
        ASSERT_TRUE(server) << "the stand-in notification service did not start";
    });
    Ltkctl({QStringLiteral("preset"), QStringLiteral("5")});
    // Channels count from 0 in the order red, green, blue, white, so 3 is the white one.
    firstExtra = "SilentChannel=3\n";
    Desk();
    QElapsedTimer silent;
    silent.start();
    while (silent.elapsed() < 16000) {
        const QByteArray status = Ltkctl({QStringLiteral("status")});
        const qsizetype second = status.indexOf("display 2:");
        ASSERT_GT(second, 0) << status.toStdString();
        // The text before the second block belongs to the first display, the one with the silent
        // channel, and it must be reported as present at each look.
        EXPECT_TRUE(status.left(second).contains("present: yes")) << status.toStdString();
        QThread::msleep(1000);
    }
    // The service was seen to be ready before the program started, so an empty file means that no
    // notice was sent.
    EXPECT_TRUE(session->ReadFile(session->Path(QStringLiteral("notices.txt"))).isEmpty())
        << session->ReadFile(session->Path(QStringLiteral("notices.txt"))).toStdString();
}

TEST_F(SeveralDisplaysTest, OfTwoQuickChoicesTheLaterWinsInMemoryOnTheDisplayAndInTheFile) {
    Begin();
    const QString neutral = QStringLiteral("1024 0 0 0 1024 0 0 0 1024");
    // Two ltkctl commands given one after the other, the mode word that status must then show, and
    // the ColorMode value that must end up in the settings file.
    struct Case {
        const char* what;
        QStringList first, then;
        const char* mode;
        const char* stored;
    };
    const Case cases[] = {
        {"disabled, then automatic", {"mode", "disabled"}, {"mode", "auto"}, "automatic", "0"},
        {"automatic, then disabled", {"mode", "auto"}, {"mode", "disabled"}, "disabled", "2"},
        {"disabled, then a preset", {"mode", "disabled"}, {"preset", "5"}, "manual", "97"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = MatrixWrites(First);
        Ltkctl(c.first);
        // The moment the first choice's matrix reaches the display.
        WaitUntil([&] { return MatrixWrites(First) > before; }, 5s);
        Ltkctl(c.then);
        QByteArray status;
        EXPECT_TRUE(WaitUntil(
            [&] {
                status = Ltkctl({QStringLiteral("status")});
                return status.startsWith(QByteArray("mode: ") + c.mode + "\n");
            },
            5s))
            << status.toStdString();
        const QString mode = QString::fromLatin1(c.mode);
        EXPECT_TRUE(WaitUntil(
            [&] {
                const QString shown = Matrix(First);
                // For the preset the exact matrix is not computed here, so anything other than
                // neutral is accepted.
                return mode == "disabled" ? shown == neutral
                                          : (mode == "automatic" ? shown == MatrixFor(firstLight) : shown != neutral);
            },
            10s))
            << Matrix(First).toStdString();
        EXPECT_TRUE(WaitUntil(
            [&] {
                return session->ReadFile(session->SettingsFile()).contains(QByteArray("ColorMode=") + c.stored + "\n");
            },
            5s));
        // Leaves time for a late effect of the first choice, which would turn the mode back and
        // fail the second look.
        QThread::msleep(1500);
        EXPECT_TRUE(Ltkctl({QStringLiteral("status")}).startsWith(QByteArray("mode: ") + c.mode + "\n"));
    }
}

TEST_F(SeveralDisplaysTest, AReturnWhileADimLightChangeIsPendingGetsTheNewMatrixAtOnce) {
    firstLight = {300, 280, 200, 6};
    Begin();
    // With a transition this long, a fade would take several writes, which the count at the end
    // could tell from a single one.
    Ltkctl({QStringLiteral("transition"), QStringLiteral("3000")});
    firstLight = {420, 280, 200, 6};
    Desk();
    // Within the three steady turns the change waits for, the display goes.
    QThread::msleep(600);
    firstExtra = "PoweredOff=1\n";
    Desk();
    QThread::sleep(2);
    // Taken while the display is off, so that only writes after its return are counted.
    const int before = MatrixWrites(First);
    firstExtra.clear();
    Desk();
    ASSERT_TRUE(WaitUntil([&] { return Matrix(First) == MatrixFor(firstLight); }, ReturnLimit))
        << Matrix(First).toStdString();
    EXPECT_EQ(MatrixWrites(First) - before, 1) << "after a return the target goes at once, not as a fade";
}

// The writes ltkctl status tells for display K (1 the first): today's, in all.
std::pair<int, int> WritesOf(const QByteArray& status, int display) {
    // Each match stands for one display, in the order of the status blocks. "writes: today 3
    // (matrix 2, brightness 1), in all 9" gives the pair 3 and 9. With fewer lines than asked for
    // the result is -1 and -1, which lets callers wait for a count of at least 0 as the sign that
    // the display is listed.
    const QRegularExpression line(
        QStringLiteral("writes: today (\\d+) \\(matrix \\d+, brightness \\d+\\), in all (\\d+)"));
    auto match = line.globalMatch(QString::fromUtf8(status));
    for (int k = 1; match.hasNext(); ++k) {
        const QRegularExpressionMatch m = match.next();
        if (k == display) return {m.captured(1).toInt(), m.captured(2).toInt()};
    }
    return {-1, -1};
}

TEST_F(SeveralDisplaysTest, TheWriteCountsSurviveARestartAKillAndADamagedFile) {
    Begin();
    const QString counts = session->Path(QStringLiteral("home/.local/state/lumen-tone-keeper/WriteCounts.ini"));
    const auto restart = [&](bool kill) {
        // kill gives the program no chance to save on its way out, whereas terminate lets it end
        // by itself.
        if (kill)
            program->kill();
        else
            program->terminate();
        // The old process must be gone first, because a second start ends at once while another
        // instance runs.
        ASSERT_TRUE(program->waitForFinished(10000));
        program = &session->StartProgram(QProcess::MergedChannels);
        ASSERT_TRUE(
            WaitUntil([&] { return WritesOf(Ltkctl({QStringLiteral("status")}), 2).first >= 0; }, StartUpLimit));
    };
    ASSERT_TRUE(WaitUntil([&] { return WritesOf(Ltkctl({QStringLiteral("status")}), 2).first >= 1; }, 10s));
    Ltkctl({QStringLiteral("brightness"), QStringLiteral("50"), QStringLiteral("--display"), QStringLiteral("2")});
    // The first matrix has been counted as one write, and the brightness makes it at least two.
    ASSERT_TRUE(WaitUntil([&] { return WritesOf(Ltkctl({QStringLiteral("status")}), 2).first >= 2; }, 10s));
    const auto before = WritesOf(Ltkctl({QStringLiteral("status")}), 2);
    restart(false);
    EXPECT_TRUE(QFile::exists(counts));
    const auto afterRestart = WritesOf(Ltkctl({QStringLiteral("status")}), 2);
    // At least, not equal: the restarted program may write to the display again, which adds to the
    // count.
    EXPECT_GE(afterRestart.second, before.second) << "counted on across a restart";
    EXPECT_GE(afterRestart.first, before.first);
    // Killed: what was saved before stays, the file whole.
    restart(true);
    EXPECT_GE(WritesOf(Ltkctl({QStringLiteral("status")}), 2).second, before.second);
    // A damaged file starts at zero and stops nothing.
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(10000));
    // Written while no program runs, so a save by the ending one cannot replace the damaged
    // content before it is read.
    session->WriteFile(counts, "[Display]\x01\xff garbage\nMatrixToday=oops\n\n\0\0");
    program = &session->StartProgram(QProcess::MergedChannels);
    ASSERT_TRUE(WaitUntil([&] { return WritesOf(Ltkctl({QStringLiteral("status")}), 2).first >= 0; }, StartUpLimit));
    // Had the old total survived, it could not be below the earlier one; only writes since this
    // start may be in it.
    EXPECT_LT(WritesOf(Ltkctl({QStringLiteral("status")}), 2).second, before.second);
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(SeveralDisplaysTest, ChangesWhoseMatrixComesOutTheSameWriteNothing) {
    Begin();
    Ltkctl({QStringLiteral("strength"), QStringLiteral("0")});  // every light gives the neutral matrix
    const QString neutral = QStringLiteral("1024 0 0 0 1024 0 0 0 1024");
    ASSERT_TRUE(WaitUntil([&] { return Matrix(First) == neutral; }, 10s));
    // Counted once the neutral matrix is in place, so the write that brought it there is not
    // included.
    const int writes = MatrixWrites(First);
    for (const Light& light : {LightB, LightC, LightA}) {
        firstLight = light;
        Desk();
        // Time for the program to read the new light and settle on it before the next one comes.
        QThread::sleep(3);
    }
    EXPECT_EQ(MatrixWrites(First), writes) << "three changes whose matrix is the one the display holds";
    // Switched off and on: it lost the matrix, so it gets it again.
    firstExtra = "PoweredOff=1\n";
    Desk();
    QThread::sleep(2);
    firstExtra.clear();
    Desk();
    // Exactly one more write than before: the matrix is sent again although its value has not
    // changed.
    EXPECT_TRUE(WaitUntil([&] { return MatrixWrites(First) == writes + 1; }, ReturnLimit));
}

TEST_F(SeveralDisplaysTest, OnceTheDailyBudgetIsReachedFadesAreSingleWritesAndANoticeSaysSoOnce) {
    std::unique_ptr<QProcess> server;
    // Both lines must be set before Begin, which writes the settings file that the program reads
    // at its start.
    settingsExtra = "TransitionMs=3000\nDailyWriteBudget=6\n";
    Begin([&] {
        server = StartNotificationServer();
        ASSERT_TRUE(server) << "the stand-in notification service did not start";
    });
    const auto notices = [&] {
        return QString::fromUtf8(session->ReadFile(session->Path(QStringLiteral("notices.txt"))))
            .count(QStringLiteral("Velk VX27 has had today's budget"));
    };
    // Lights far apart, so that each change would fade in several steps.
    const Light lamps{1900, 1000, 400, 300};
    const Light daylight{900, 1100, 1500, 900};
    int changes = 0;
    for (const Light& light : {lamps, daylight, lamps, daylight}) {
        const int before = MatrixWrites(First);
        firstLight = light;
        Desk();
        ASSERT_TRUE(WaitUntil([&] { return Matrix(First) == MatrixFor(light); }, 15s)) << "change " << changes;
        // Without the pause, a fade still running would put its remaining writes into the next
        // round's count.
        QThread::sleep(4);  // the fade, if any, is over
        // The counter is compared before it is raised, so rounds 0 and 1 pass unchecked and the
        // third and fourth changes must cost one write each.
        if (changes++ >= 2) {
            EXPECT_EQ(MatrixWrites(First) - before, 1) << "one write once the budget is reached";
        }
    }
    // The first change fades within what is left of the budget (6 with the
    // first matrix); the three after it are a write each.
    EXPECT_LE(MatrixWrites(First), 6 + 3) << "the budget and the changes' own writes";
    EXPECT_TRUE(WaitUntil([&] { return notices() == 1; }, 5s)) << notices() << " notices";
    QThread::sleep(2);
    EXPECT_EQ(notices(), 1) << "once a day";
}

}  // namespace

#include "SeveralDisplaysE2ETest.moc"
