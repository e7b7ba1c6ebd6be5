#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMetaType>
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

// One kept display as the property Displays carries it, D-Bus type
// (sssbaiad): name, serial number, where it is connected, whether it
// answers, its last complete reading (R G B W, empty when none) and its last
// matrix (rows one after another, empty when none).
struct KeeperBusDisplay {
    QString name;
    QString serialNumber;
    QString where;
    bool present = false;
    QList<int> reading;
    QList<double> matrix;
    bool operator==(const KeeperBusDisplay&) const = default;
};
Q_DECLARE_METATYPE(KeeperBusDisplay)
QDBusArgument& operator<<(QDBusArgument& argument, const KeeperBusDisplay& display);
const QDBusArgument& operator>>(const QDBusArgument& argument, KeeperBusDisplay& display);
// Registers the display's D-Bus type (once is enough; again costs nothing).
void RegisterKeeperBusTypes();

// A caller of the running program (ltkctl, a second start). Needs a Qt
// application object. Running() is false without a session bus or when no
// copy owns the service name.
class RunningKeeper {
public:
    RunningKeeper();
    bool Running() const;
    // A copy takes the name first thing and puts its object on the bus only
    // once its window is built (seconds later, after the splash): an owner of
    // the name is a copy that is starting. Waits up to `timeoutMs` for its
    // object to answer, asking again every tenth of a second, and ends
    // early when the name is given up.
    enum class Answer {
        Answers,     // the object is there
        NotRunning,  // no session bus, or nobody owns the name (any more)
        Silent,      // the name is owned, but no object answered in time
    };
    Answer WaitUntilAnswering(int timeoutMs) const;
    // The method's reply, or an error message (a D-Bus error or none at all
    // within `timeoutMs`).
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {}, int timeoutMs = 5000) const;
    // ShowWindow, waiting up to `timeoutMs` for a copy that has the name but
    // is still building its window. True when it answered.
    bool ShowWindow(int timeoutMs) const;
    // Every property of the interface, arrays as QList<int> or QList<double>,
    // the displays as QList<KeeperBusDisplay>; empty with `error` set on failure.
    QVariantMap Properties(QString* error) const;

private:
    QDBusConnection bus_;
};
