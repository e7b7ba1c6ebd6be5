#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The running tray program on the user's session bus.
namespace KeeperBus {
inline const QString Service = QStringLiteral("com.velk.LumenToneKeeper");
inline const QString Path = QStringLiteral("/LumenToneKeeper");
inline const QString Interface = QStringLiteral("com.velk.LumenToneKeeper1");
}  // namespace KeeperBus

// A caller of the running program (ltkctl, a second start). Needs a Qt
// application object. Running() is false without a session bus or when no
// copy owns the service name.
class RunningKeeper {
public:
    RunningKeeper();
    bool Running() const;
    // The method's reply, or an error message (a D-Bus error or none at all
    // within `timeoutMs`).
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {}, int timeoutMs = 5000) const;
    // Every property of the interface, arrays as QList<int> or QList<double>;
    // empty with `error` set on failure.
    QVariantMap Properties(QString* error) const;

private:
    QDBusConnection bus_;
};
