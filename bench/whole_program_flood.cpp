// Sends COUNT calls that change something to the running program at once
// (its session bus, as ltkctl finds it), then asks for Mode and prints how
// long that answer took and how many of the COUNT calls went unanswered:
//     whole_program_flood COUNT
// Exit 0 when Mode was answered at all.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

#include "KeeperBus.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return 2;
    const QString methods[] = {QStringLiteral("SetBrightness"), QStringLiteral("SetTransition"),
                               QStringLiteral("SetStrength"), QStringLiteral("SetPreset"), QStringLiteral("SetMode")};
    const QString modes[] = {QStringLiteral("manual"), QStringLiteral("auto"), QStringLiteral("disabled")};
    std::vector<QDBusPendingCall> calls;
    for (int i = 0; i < count; ++i) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(KeeperBus::Service, KeeperBus::Path, KeeperBus::Interface, methods[i % 5]);
        switch (i % 5) {
        case 0:
            call << i % 256;
            break;
        case 1:
            call << (i * 10) % 10001;
            break;
        case 2:
            call << i % 101;
            break;
        case 3:
            call << 1 + i % 9;
            break;
        default:
            call << modes[i % 3];
            break;
        }
        calls.push_back(bus.asyncCall(call, 10000));
    }
    QElapsedTimer asked;
    asked.start();
    QDBusMessage get = QDBusMessage::createMethodCall(
        KeeperBus::Service, KeeperBus::Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << KeeperBus::Interface << QStringLiteral("Mode");
    const QDBusMessage mode = bus.call(get, QDBus::Block, 30000);
    const qint64 answeredMs = asked.elapsed();
    int unanswered = 0;
    for (QDBusPendingCall& call : calls) {
        call.waitForFinished();
        if (call.isError()) ++unanswered;
    }
    const qint64 allMs = asked.elapsed();
    std::printf("%lld %d %lld\n", static_cast<long long>(answeredMs), unanswered, static_cast<long long>(allMs));
    return mode.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}
