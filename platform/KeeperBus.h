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

// The mode's name as SetMode takes it and the Mode property gives it
// ("automatic", "manual", "disabled") for a word a caller may name it by:
// those names and "auto". Empty for any other word.
QString ModeNamed(const QString& word);
}  // namespace KeeperBus

// The service name taken for this process before anything else is built, so
// that two copies starting together on one session bus cannot both go on.
enum class KeeperNameClaim {
    Claimed,        // ours now, until the process ends
    HeldByAnother,  // a running copy has it
    NoSessionBus,   // none to be had: the per-desktop rule decides
};
// Needs a Qt application object.
KeeperNameClaim ClaimKeeperName();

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
    // ShowWindow, waiting up to `timeoutMs` for a copy that has the name but
    // is still building its window (its object not yet on the bus). True
    // when it answered.
    bool ShowWindow(int timeoutMs) const;
    // Every property of the interface, arrays as QList<int> or QList<double>;
    // empty with `error` set on failure.
    QVariantMap Properties(QString* error) const;

private:
    QDBusConnection bus_;
};
