// The real tray program on its own desktop while its simulated display is
// switched off and on, unplugged and plugged into another port, and reset by
// a resume that a stand-in logind announces on a private system bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QVariant>
#include <memory>

#include "DesktopSession.h"
#include "TestApplication.h"

namespace {

using namespace std::chrono_literals;

const QByteArray NeutralMatrix = "1024 0 0 0 1024 0 0 0 1024";

// The display must show the mode's matrix again this soon after it answers.
constexpr auto ReturnLimit = 10s;
constexpr int Automatic = 0;
constexpr int Manual350LuxD65 = 12 * 16 + 1;
constexpr int Disabled = 2;

// One matrix message the display took, as the helper library logged it.
struct LoggedMatrix {
    QString handle;
    QString values;  // nine decimal counts in wire order, as the state file has them
};

// The matrix message `ltkctl gains --bytes` computes, as the state file
// shows it.
QString MatrixFor(int red, int green, int blue, int white) {
    QProcess ltkctl;
    ltkctl.start(QStringLiteral(LTK_BIN_DIR "/ltkctl"),
                 {QStringLiteral("gains"), QStringLiteral("--bytes"), QString::number(red), QString::number(green),
                  QString::number(blue), QStringLiteral("200"), QString::number(white)});
    ltkctl.waitForFinished(10000);
    const QList<QByteArray> bytes = ltkctl.readAllStandardOutput().simplified().split(' ');
    QStringList values;
    for (qsizetype i = 5; i + 1 < bytes.size(); i += 2)
        values << QString::number(bytes[i].toUInt(nullptr, 16) * 256 + bytes[i + 1].toUInt(nullptr, 16));
    return values.join(u' ');
}

// A system bus of the test's own, with a stand-in for logind on it.
class StandInLogind {
public:
    StandInLogind() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon_.waitForReadyRead(10000)) return;
        address_ = QString::fromLatin1(daemon_.readLine().trimmed());
        QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("stand-in-logind"));
        if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.freedesktop.login1"))) address_.clear();
    }
    ~StandInLogind() {
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-logind"));
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    const QString& Address() const { return address_; }

    void PrepareForSleep(const QVariant& argument) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << argument;
        QDBusConnection(QStringLiteral("stand-in-logind")).send(signal);
    }

private:
    QProcess daemon_;
    QString address_;
};

class DisplayComesAndGoesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Core); }

    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            program->terminate();
            if (!program->waitForFinished(5000)) program->kill();
            program->waitForFinished(5000);
        }
    }

    // The program with the stored mode, its helper library logging into this
    // session's state folder; started up once its first matrix reached the
    // display.
    void Begin(int colorMode, const QString& systemBus = QString(), const QByteArray& displayLines = {}) {
        session = std::make_unique<DesktopSession>(true);
        ASSERT_TRUE(session->Ready()) << "no Xvfb (or trayer) for the test desktop";
        SetDisplay(displayLines);
        QDir().mkpath(QFileInfo(session->SettingsFile()).path());
        session->WriteFile(session->SettingsFile(), "[CurrentUserSettings]\nColorMode=" +
                                                        QByteArray::number(colorMode) + "\nAutoStartEnabled=0\n");
        log = session->Path(QStringLiteral("home/.local/state/lumen-tone-keeper/IIC_Log.txt"));

        QProcessEnvironment environment = session->Environment();
        environment.remove(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"));
        // Without a bus of the test's own the program must not find the
        // machine's, if it has one: a path where nothing listens.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                           systemBus.isEmpty() ? QStringLiteral("unix:path=") + session->Path(QStringLiteral("no-bus"))
                                               : systemBus);
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        program->setWorkingDirectory(session->Path(QString()));
        program->setStandardOutputFile(session->Path(QStringLiteral("program.out")));
        program->setStandardErrorFile(session->Path(QStringLiteral("program.out")), QIODevice::Append);
        program->start(QStringLiteral(LTK_BIN_DIR "/LumenToneKeeperProject1"), {});
        ASSERT_TRUE(program->waitForStarted(10000));
        ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit)) << "the program did not start up";
    }

    // The Velk display with these lines added (and this light, when given),
    // replaced at once as a whole.
    void SetDisplay(const QByteArray& extra, const QByteArray& light = {}) {
        QSaveFile file(session->SimulationFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray display = VelkDisplay;
        if (!light.isEmpty()) display.replace("Sensor=1436 1249 677 254", "Sensor=" + light);
        file.write(display + extra);
        ASSERT_TRUE(file.commit());
    }

    int MatrixWrites() const { return session->StateValue(QStringLiteral("MatrixWrites")).toInt(); }
    QString Matrix() const {
        // QSettings reads the blank-separated counts as one string or a list.
        return session->StateValue(QStringLiteral("Matrix"));
    }

    // Every matrix message the display took (the library logged it as sent).
    std::vector<LoggedMatrix> LoggedMatrices() const {
        static const QRegularExpression line(
            QStringLiteral(R"(DDCCIWrite handle=(\S+) \[03 FE 08 00 05 ((?:[0-9A-F]{2} ?){18})\] -> 0 )"));
        std::vector<LoggedMatrix> matrices;
        const QString text = QString::fromLatin1(session->ReadFile(log + ".1") + session->ReadFile(log));
        for (auto it = line.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QStringList bytes = m.captured(2).split(u' ', Qt::SkipEmptyParts);
            QStringList values;
            for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                values << QString::number(bytes[i].toUInt(nullptr, 16) * 256 + bytes[i + 1].toUInt(nullptr, 16));
            matrices.push_back({m.captured(1), values.join(u' ')});
        }
        return matrices;
    }

    // Switches the display off for a while and on again: it must get
    // `expected` back within ReturnLimit of its return (a write after the
    // return, not only its own neutral picture), and nothing else ever.
    void PowerCycle(const QString& expected) {
        ASSERT_TRUE(WaitUntil([&] { return Matrix() == expected; }, 20s)) << "before: " << Matrix().toStdString();
        SetDisplay("PoweredOff=1\n");
        QThread::sleep(7);  // long enough to be noticed in every mode
        EXPECT_EQ(Matrix(), NeutralMatrix) << "the simulated display keeps its matrix while off";
        const int writesWhileOff = MatrixWrites();
        SetDisplay("PoweredOff=0\n");
        QElapsedTimer back;
        back.start();
        EXPECT_TRUE(WaitUntil([&] { return MatrixWrites() > writesWhileOff && Matrix() == expected; }, ReturnLimit))
            << "after " << back.elapsed() << " ms the display holds " << Matrix().toStdString();
        QThread::sleep(2);
        EXPECT_EQ(Matrix(), expected);
        for (const LoggedMatrix& m : LoggedMatrices()) EXPECT_EQ(m.values, expected) << "a wrong matrix was written";
        EXPECT_EQ(program->state(), QProcess::Running);
    }

    std::unique_ptr<DesktopSession> session;
    std::unique_ptr<QProcess> program;
    QString log;
};

TEST_F(DisplayComesAndGoesTest, AutomaticModeSendsTheLastMatrixAgainAfterAPowerCycle) {
    Begin(Automatic);
    PowerCycle(MatrixFor(1436, 1249, 677, 254));
}

// The light changed while the display was off: the first matrix after its
// return is computed from a reading taken after it, not the one from before.
TEST_F(DisplayComesAndGoesTest, AutomaticModeSendsTheGainsOfTheLightAfterTheReturn) {
    Begin(Automatic);
    ASSERT_TRUE(WaitUntil([&] { return Matrix() == MatrixFor(1436, 1249, 677, 254); }, 20s));
    SetDisplay("PoweredOff=1\n");
    QThread::sleep(2);
    SetDisplay("PoweredOff=1\n", "900 850 500 400");
    QThread::sleep(12);  // gone by now
    const size_t loggedBefore = LoggedMatrices().size();
    SetDisplay("PoweredOff=0\n", "900 850 500 400");
    QElapsedTimer back;
    back.start();
    const QString after = MatrixFor(900, 850, 500, 400);
    EXPECT_TRUE(WaitUntil([&] { return Matrix() == after; }, ReturnLimit))
        << "after " << back.elapsed() << " ms the display holds " << Matrix().toStdString();
    std::vector<LoggedMatrix> matrices;
    ASSERT_TRUE(WaitUntil(
        [&] {
            matrices = LoggedMatrices();
            return matrices.size() > loggedBefore;
        },
        5s));
    EXPECT_EQ(matrices[loggedBefore].values, after) << "the first matrix after the return";
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(DisplayComesAndGoesTest, ManualModeSendsThePresetAgainAfterAPowerCycle) {
    Begin(Manual350LuxD65);
    PowerCycle(MatrixFor(1000, 1000, 1000, 3500));
}

TEST_F(DisplayComesAndGoesTest, DisabledModeSendsTheNeutralMatrixAgainAfterAPowerCycle) {
    Begin(Disabled);
    PowerCycle(QString::fromLatin1(NeutralMatrix));
}

TEST_F(DisplayComesAndGoesTest, ADisplayPluggedIntoAnotherPortGetsTheMatrixUnderItsNewHandle) {
    Begin(Manual350LuxD65);
    const QString expected = MatrixFor(1000, 1000, 1000, 3500);
    ASSERT_TRUE(WaitUntil([&] { return Matrix() == expected; }, 20s));
    const QString firstHandle = LoggedMatrices().front().handle;

    SetDisplay("Unplugged=1\n");
    QThread::sleep(6);
    const int writesWhileAway = MatrixWrites();
    SetDisplay("Port=1\n");
    EXPECT_TRUE(WaitUntil([&] { return MatrixWrites() > writesWhileAway && Matrix() == expected; }, ReturnLimit))
        << "the display holds " << Matrix().toStdString();
    // The library logs a write once the display has taken it, so the log
    // may still lack the write that the display's state already shows.
    std::vector<LoggedMatrix> matrices;
    EXPECT_TRUE(WaitUntil(
        [&] {
            matrices = LoggedMatrices();
            return !matrices.empty() && matrices.back().handle != firstHandle;
        },
        5s))
        << "the matrix did not go to the display's new handle";
    for (const LoggedMatrix& m : matrices) EXPECT_EQ(m.values, expected);
    EXPECT_EQ(program->state(), QProcess::Running);
}

// FailChannelWrites=1: each green query is lost twice on the bus (the write
// and its one retry) while the display still holds its answer to red's query
// just before. That answer must not be taken as green's count.
TEST_F(DisplayComesAndGoesTest, AQueryLostOnTheBusIsNotAnsweredByTheReplyToThePreviousChannel) {
    Begin(Automatic, QString(), "FailChannelWrites=1\n");
    const QString expected = MatrixFor(1436, 1249, 677, 254);
    EXPECT_EQ(Matrix(), expected) << "the first matrix, from the first reading";
    // Several readings more, each with a lost green query.
    const int queries = session->StateValue(QStringLiteral("SensorQueries")).toInt();
    ASSERT_TRUE(
        WaitUntil([&] { return session->StateValue(QStringLiteral("SensorQueries")).toInt() >= queries + 16; }, 30s));
    EXPECT_EQ(Matrix(), expected);
    for (const LoggedMatrix& m : LoggedMatrices()) EXPECT_EQ(m.values, expected) << "a matrix from a wrong count";
    EXPECT_EQ(program->state(), QProcess::Running);
}

// The library's log keeps lines in memory for up to a second: a termination
// signal must still leave every transfer in the file.
TEST_F(DisplayComesAndGoesTest, TheLogLosesNoLineOnATerminationSignal) {
    Begin(Automatic);
    QThread::sleep(3);
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(10000));
    const QString text = QString::fromLatin1(session->ReadFile(log + ".1") + session->ReadFile(log));
    const qsizetype logged =
        text.count(QRegularExpression(QStringLiteral(R"(DDCCIWrite \S+ \[01 FE 0C 00 02 0[0-3]\] -> 0 )")));
    EXPECT_EQ(logged, session->StateValue(QStringLiteral("SensorQueries")).toInt())
        << "every query the display took is in the log";
    EXPECT_TRUE(text.endsWith(u'\n'));
    EXPECT_GT(logged, 4);
}

TEST_F(DisplayComesAndGoesTest, AResumeAnnouncedByLogindSendsTheMatrixAgain) {
    StandInLogind logind;
    ASSERT_FALSE(logind.Address().isEmpty()) << "no private bus with a stand-in logind";
    Begin(Manual350LuxD65, logind.Address());
    const QString expected = MatrixFor(1000, 1000, 1000, 3500);
    ASSERT_TRUE(WaitUntil([&] { return Matrix() == expected; }, 20s));

    // The display keeps answering all along: only the resume tells that it
    // was reset.
    logind.PrepareForSleep(true);
    SetDisplay("Resumes=1\n");
    ASSERT_TRUE(WaitUntil([&] { return Matrix() == QString::fromLatin1(NeutralMatrix); }, 15s))
        << "the simulated display did not take the resume's reset";
    const int writesBefore = MatrixWrites();
    // A signal with other arguments than logind's is reported and changes nothing.
    logind.PrepareForSleep(QStringLiteral("false"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return session->ReadFile(session->Path(QStringLiteral("program.out")))
                .contains("ignored a PrepareForSleep signal");
        },
        10s));
    EXPECT_EQ(MatrixWrites(), writesBefore);
    logind.PrepareForSleep(false);
    EXPECT_TRUE(WaitUntil([&] { return MatrixWrites() > writesBefore && Matrix() == expected; }, ReturnLimit))
        << "the display holds " << Matrix().toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
}

}  // namespace
