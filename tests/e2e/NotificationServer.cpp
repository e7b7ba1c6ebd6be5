// A stand-in for the desktop's notification service, for the whole-program
// tests: ltk_notification_server FILE owns org.freedesktop.Notifications on
// the session bus, appends one line "replaces_id<TAB>summary<TAB>body" to
// FILE per Notify, prints "ready" and runs until it is killed.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QFile>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

// Puts notification calls from the bus into a text file. Qt exports the public slots of an adaptor
// with the object it is attached to, so main registers just the parent object and the service
// name. The file is opened anew for each Notify, and the id counter is the one value that changes
// between calls.
class Notifications : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    Notifications(QObject* parent, QString file) : QDBusAbstractAdaptor(parent), file_(std::move(file)) {}

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Q_UNUSED(appName);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        QFile out(file_);
        if (out.open(QIODevice::Append))
            out.write(QStringLiteral("%1\t%2\t%3\n").arg(replacesId).arg(summary, body).toUtf8());
        // A call that replaces a notice gets that notice's id back; a new one gets 1, then 2,
        // because the counter is raised before it is returned.
        return replacesId != 0 ? replacesId : ++lastId_;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    void CloseNotification(uint id) { Q_UNUSED(id); }

private:
    QString file_;
    uint lastId_ = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ltk_notification_server FILE\n");
        return 2;
    }
    QObject root;
    new Notifications(&root, QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &root) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    // Printed after both registrations have succeeded, and flushed because stdout to a pipe is
    // buffered and a starter waiting for output would see nothing.
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "NotificationServer.moc"
