// The one-display traffic, as the helper library logs it, of a steady
// minute, a light change, a preset and the disabled mode: the same
// transfers in the same order as the program made before every display got
// a keeper of its own (fixtures/one-display-log.txt, recorded from that
// program by this test with LTK_WHOLE_PROGRAM_BIN and LTK_RECORD_LOG set).
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "WaitUntil.h"
#include "WholeProgram.h"

namespace {

const Light kLightA{1436, 1249, 677, 254};
const Light kLightB{1000, 900, 800, 500};

QString Hex(const std::vector<uint8_t>& bytes) {
    QStringList parts;
    for (uint8_t b : bytes) parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u' ');
}

// The transfers without their times and handles, in order. A run of the
// same exchange (a probe asked again and again) is one line, and the
// transfers are cut into turns at each red query, a run of equal turns
// (the steady light) being one: how many the waits held depends on time,
// what was sent does not. A command's matrix lands where the command came
// in, which the user's timing decides: within a turn it is written after
// the turn's queries.
QStringList Normalized(const std::vector<TrafficEntry>& log) {
    QStringList lines;
    for (const TrafficEntry& e : log) {
        if (e.op != QLatin1String("DDCCIWrite") && e.op != QLatin1String("DDCCIRead")) continue;
        lines << e.op + u' ' + Hex(e.bytes) + (e.ok ? QString() : QStringLiteral(" failed"));
    }
    QStringList exchanges;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool query = lines[i].startsWith(QLatin1String("DDCCIWrite 01 FE 0C"));
        QString exchange = lines[i];
        if (query && i + 1 < lines.size() && lines[i + 1].startsWith(QLatin1String("DDCCIRead")))
            exchange += " / " + lines[++i];
        if (!exchanges.isEmpty() && exchanges.back() == exchange &&
            !exchange.startsWith(QLatin1String("DDCCIWrite 01 FE 0C 00 02 00")))
            continue;
        exchanges << exchange;
    }
    QStringList turns;
    QStringList queries, matrices;
    const auto endTurn = [&] {
        if (queries.isEmpty() && matrices.isEmpty()) return;
        const QString turn = (queries + matrices).join(u'\n');
        if (turns.isEmpty() || turns.back() != turn) turns << turn;
        queries.clear(), matrices.clear();
    };
    for (const QString& exchange : exchanges) {
        if (exchange.startsWith(QLatin1String("DDCCIWrite 01 FE 0C 00 02 00"))) endTurn();
        (exchange.startsWith(QLatin1String("DDCCIWrite 01 FE 0C")) ? queries : matrices) << exchange;
    }
    endTurn();
    return turns;
}

TEST(OneDisplayLogTest, ASteadyMinuteALightChangeAPresetAndTheDisabledModeSendWhatTheySentBefore) {
    WholeProgram program;
    program.UseSessionBus();
    const bool recording = qEnvironmentVariableIsSet("LTK_RECORD_LOG");
    // A minute of the link clock in 15 s (a program that knows no time scale takes a minute).
    program.SetVariable(QStringLiteral("LTK_TIME_SCALE"), QStringLiteral("4"));
    program.SetDisplay(kLightA);
    program.Start();
    const auto queries = [&] { return program.StateValue(QStringLiteral("SensorQueries")).toInt(); };
    const auto matrix = [&] { return program.StateValue(QStringLiteral("Matrix")); };
    ASSERT_TRUE(WaitUntil([&] { return program.MatrixWriteCount() >= 1; }, std::chrono::milliseconds(60000)))
        << program.Diagnostics();
    // A steady minute: some 60 turns of four queries.
    const int start = queries();
    ASSERT_TRUE(WaitUntil([&] { return queries() >= start + 240; }, std::chrono::milliseconds(120000)))
        << program.Diagnostics();
    const QString first = matrix();
    program.SetDisplay(kLightB);
    ASSERT_TRUE(WaitUntil([&] { return matrix() != first; }, std::chrono::milliseconds(30000)))
        << program.Diagnostics();
    const int changed = queries();
    ASSERT_TRUE(WaitUntil([&] { return queries() >= changed + 16; }, std::chrono::milliseconds(30000)));
    const QString second = matrix();
    program.Ltkctl({QStringLiteral("preset"), QStringLiteral("5")});
    ASSERT_TRUE(WaitUntil([&] { return matrix() != second; }, std::chrono::milliseconds(30000)))
        << program.Diagnostics();
    // Two probes of the manual mode.
    const int preset = queries();
    ASSERT_TRUE(WaitUntil([&] { return queries() >= preset + 2; }, std::chrono::milliseconds(60000)));
    program.Ltkctl({QStringLiteral("mode"), QStringLiteral("disabled")});
    ASSERT_TRUE(WaitUntil([&] { return matrix() == QLatin1String("1024 0 0 0 1024 0 0 0 1024"); },
                          std::chrono::milliseconds(30000)));
    const int disabled = queries();
    ASSERT_TRUE(WaitUntil([&] { return queries() >= disabled + 2; }, std::chrono::milliseconds(60000)));
    program.Stop();

    const QStringList turns = Normalized(ReadTrafficLog(program.LogPath()));
    const QString fixture = QStringLiteral(LTK_SOURCE_DIR "/tests/robustness/fixtures/one-display-log.txt");
    if (recording) {
        QFile out(fixture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(turns.join(QStringLiteral("\n\n")).toUtf8() + '\n');
        return;
    }
    QFile in(fixture);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no recorded log";
    const QStringList before = QString::fromUtf8(in.readAll()).trimmed().split(QStringLiteral("\n\n"));
    EXPECT_EQ(turns.join(QStringLiteral("\n\n")).toStdString(), before.join(QStringLiteral("\n\n")).toStdString());
}

}  // namespace
