/*
 * Covers both ends of the session-bus link: a starting process claims the service name, and
 * RunningKeeper calls the process that owns it. Owning the name and having an object that answers
 * are separate states, so callers that may meet a copy still starting go through
 * WaitUntilAnswering before their real call. Calls block the calling thread until a reply, an
 * error or the timeout. Displays cross the bus as structures whose field order both stream
 * operators and the signature test in Properties share.
 */
#include "KeeperBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// How often a caller asks a copy that is still starting.
constexpr int StartingRetryMs = 100;

}  // namespace

// Matches letter for letter: "auto" gives "automatic", but "Auto" gives the empty string.
QString KeeperBus::ModeNamed(const QString& word) {
    if (word == QLatin1String("auto")) return QStringLiteral("automatic");
    for (const char* name : {"automatic", "manual", "disabled"})
        if (word == QLatin1String(name)) return word;
    return {};
}

KeeperNameClaim ClaimKeeperName() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return KeeperNameClaim::NoSessionBus;
    // Without queueing, a second copy is told at once that the name is taken instead of inheriting
    // it later; without replacement, a later copy cannot take it from this one.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        KeeperBus::Service, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) return KeeperNameClaim::NoSessionBus;
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? KeeperNameClaim::Claimed
                                                                        : KeeperNameClaim::HeldByAnother;
}

#include <QDBusMetaType>

// The order written here makes the signature (sssbaiad): three strings, a bool, an int array and a
// double array. A changed field needs the same change in operator>> and in the signature
// Properties looks for, or the displays stay undecoded.
QDBusArgument& operator<<(QDBusArgument& argument, const KeeperBusDisplay& display) {
    argument.beginStructure();
    argument << display.name << display.serialNumber << display.where << display.present << display.reading
             << display.matrix;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, KeeperBusDisplay& display) {
    argument.beginStructure();
    argument >> display.name >> display.serialNumber >> display.where >> display.present >> display.reading >>
        display.matrix;
    argument.endStructure();
    return argument;
}

// A list is a type of its own to Qt, so registering KeeperBusDisplay does not cover a list of
// them.
void RegisterKeeperBusTypes() {
    qDBusRegisterMetaType<KeeperBusDisplay>();
    qDBusRegisterMetaType<QList<KeeperBusDisplay>>();
    qDBusRegisterMetaType<QList<bool>>();
    qDBusRegisterMetaType<QList<qulonglong>>();
}

RunningKeeper::RunningKeeper() : bus_(QDBusConnection::sessionBus()) { RegisterKeeperBusTypes(); }

// Tells only that the name has an owner; its object may not be on the bus yet.
bool RunningKeeper::Running() const {
    return bus_.isConnected() && bus_.interface() && bus_.interface()->isServiceRegistered(KeeperBus::Service);
}

QDBusMessage RunningKeeper::Call(const QString& method, const QVariantList& arguments, int timeoutMs) const {
    QDBusMessage call =
        QDBusMessage::createMethodCall(KeeperBus::Service, KeeperBus::Path, KeeperBus::Interface, method);
    call.setArguments(arguments);
    return bus_.call(call, QDBus::Block, timeoutMs);
}

// Probes, then sleeps, until the object answers, the name is free or the time is up. With 250 ms
// and immediate "no such object" errors it probes at about 0, 100, 200 and 250 ms, then returns
// Silent.
RunningKeeper::Answer RunningKeeper::WaitUntilAnswering(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (!Running()) return Answer::NotRunning;
        // Any property will do: what matters is whether the object is there.
        QDBusMessage probe =
            QDBusMessage::createMethodCall(KeeperBus::Service, KeeperBus::Path,
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        probe << KeeperBus::Interface << QStringLiteral("Mode");
        // The wait for a reply is the time left, so a busy owner can use up the whole deadline in
        // one probe. The floor of 1 keeps the timeout positive once nothing is left.
        const QDBusMessage reply = bus_.call(probe, QDBus::Block, int(qMax<qint64>(1, deadline.remainingTime())));
        if (reply.type() == QDBusMessage::ReplyMessage) return Answer::Answers;
        switch (QDBusError(reply).type()) {
        case QDBusError::ServiceUnknown:
        case QDBusError::Disconnected:
        case QDBusError::NoServer:
            return Answer::NotRunning;
        case QDBusError::UnknownObject:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownMethod:
        case QDBusError::UnknownProperty:
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
            break;  // still starting, or too busy to answer yet
        default:
            return Answer::Answers;  // it is there; the caller's own call tells the rest
        }
        // The owner may have quit during the last probe, so the name is looked up once more before
        // the copy is called silent.
        if (deadline.hasExpired()) return Running() ? Answer::Silent : Answer::NotRunning;
        // Capped by the time left, so the last sleep ends at the deadline rather than past it.
        QThread::msleep(unsigned(qMin<qint64>(StartingRetryMs, deadline.remainingTime())));
    }
}

bool RunningKeeper::ShowWindow(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    if (WaitUntilAnswering(timeoutMs) != Answer::Answers) return false;
    // The wait and the call share one deadline: if 3000 of 5000 ms went on waiting, the call gets
    // about 2000.
    const QDBusMessage reply = Call(QStringLiteral("ShowWindow"), {}, int(qMax<qint64>(1, deadline.remainingTime())));
    return reply.type() == QDBusMessage::ReplyMessage;
}

QVariantMap RunningKeeper::Properties(QString* error) const {
    QDBusMessage call =
        QDBusMessage::createMethodCall(KeeperBus::Service, KeeperBus::Path,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << KeeperBus::Interface;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // Some D-Bus errors carry no message text; their name is reported instead.
        if (error) *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return {};
    }
    const QVariant first = reply.arguments().first();
    // The map may arrive still marshalled or already unpacked, and both forms are accepted.
    QVariantMap properties =
        first.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(first.value<QDBusArgument>()) : first.toMap();
    // Arrays arrive still marshalled: the reading's counts and the matrix's gains.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (!it->canConvert<QDBusArgument>()) continue;
        const QDBusArgument array = it->value<QDBusArgument>();
        // Chosen by signature, not by property name, so a new property of one of these shapes is
        // unpacked without a change here; one of another shape stays a QDBusArgument.
        if (array.currentSignature() == QLatin1String("ai"))
            *it = QVariant::fromValue(qdbus_cast<QList<int>>(array));
        else if (array.currentSignature() == QLatin1String("at"))
            *it = QVariant::fromValue(qdbus_cast<QList<qulonglong>>(array));
        else if (array.currentSignature() == QLatin1String("ab"))
            *it = QVariant::fromValue(qdbus_cast<QList<bool>>(array));
        else if (array.currentSignature() == QLatin1String("ad"))
            *it = QVariant::fromValue(qdbus_cast<QList<double>>(array));
        else if (array.currentSignature() == QLatin1String("a(sssbaiad)"))
            *it = QVariant::fromValue(qdbus_cast<QList<KeeperBusDisplay>>(array));
    }
    return properties;
}
