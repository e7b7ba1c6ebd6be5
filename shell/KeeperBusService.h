#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>

#include "DisplayKeepers.h"

#include "KeeperBus.h"

class TLumenToneKeeperForm;

// The running program on the session bus: service com.velk.LumenToneKeeper,
// object /LumenToneKeeper, interface com.velk.LumenToneKeeper1. Its methods
// drive the tray menu's items and the main window as a user would; its
// properties follow the panel and are announced with PropertiesChanged.
class KeeperBusService final : public QObject {
    Q_OBJECT
public:
    explicit KeeperBusService(TLumenToneKeeperForm* form);
    ~KeeperBusService() override;

    // Takes the service name and exports the object on `bus`; false (and the
    // program goes on without it) when the bus or the name is not to be had.
    bool Register(QDBusConnection bus);

    // The properties as they are now.
    QVariantMap Properties() const;
    // The bus it is registered on (a disconnected one before that).
    const QDBusConnection& Bus() const { return bus_; }

private:
    void PublishChanges();

    TLumenToneKeeperForm* form_;
    QDBusConnection bus_;
    bool registered_ = false;
    QVariantMap published_;
    // The write counts change with every write: told at most once a minute.
    QElapsedTimer countsPublished_;
    QTimer countsDue_;
};

// The interface itself. Every method call is checked first: only the user
// who runs the program may drive it, and a bad argument changes nothing.
// Each method takes the call's message last (Qt passes it; it is not part of
// the D-Bus signature) to answer it with an error.
class KeeperBusAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velk.LumenToneKeeper1")
    Q_PROPERTY(QString Mode READ Mode)
    Q_PROPERTY(int Preset READ Preset)
    Q_PROPERTY(QString DisplayName READ DisplayName)
    Q_PROPERTY(QList<int> LastReading READ LastReading)
    Q_PROPERTY(QList<double> LastMatrix READ LastMatrix)
    Q_PROPERTY(bool DisplayPresent READ DisplayPresent)
    Q_PROPERTY(QList<KeeperBusDisplay> Displays READ Displays)
    Q_PROPERTY(int TransitionMs READ TransitionMs)
    Q_PROPERTY(int Strength READ Strength)
    Q_PROPERTY(bool SensorFault READ SensorFault)
    Q_PROPERTY(QList<bool> SensorFaults READ SensorFaults)
    Q_PROPERTY(QList<qulonglong> WriteCounts READ WriteCounts)
    Q_PROPERTY(QString SettingsNotSaved READ SettingsNotSaved)
public:
    KeeperBusAdaptor(KeeperBusService* service, TLumenToneKeeperForm* form);

    QString Mode() const;
    int Preset() const;
    QString DisplayName() const;
    QList<int> LastReading() const;
    QList<double> LastMatrix() const;
    bool DisplayPresent() const;
    QList<KeeperBusDisplay> Displays() const;
    int TransitionMs() const;
    int Strength() const;
    bool SensorFault() const;
    // For every kept display, in the order of Displays: it answers, but its
    // last sensor reading did not come in whole.
    QList<bool> SensorFaults() const;
    // For every kept display, in the order of Displays, four counts: matrix
    // writes today, brightness writes today, matrix writes in all,
    // brightness writes in all. Announced at most once a minute.
    QList<qulonglong> WriteCounts() const;
    // Why the choices in force (a mode just set, say) are not all saved for
    // the next start; empty when they are.
    QString SettingsNotSaved() const;

public slots:
    void SetMode(const QString& mode, const QDBusMessage& call);
    void SetPreset(int preset, const QDBusMessage& call);
    void SetBrightness(int brightness, const QDBusMessage& call);
    // The brightness of kept display `display` alone, 1 the first as in Displays.
    void SetDisplayBrightness(int display, int brightness, const QDBusMessage& call);
    void ShowWindow(const QDBusMessage& call);
    void SetTransition(int ms, const QDBusMessage& call);
    void SetStrength(int percent, const QDBusMessage& call);

private:
    bool CallerIsOurUser(const QDBusMessage& call);
    void Fail(const QDBusMessage& call, const QString& errorName, const QString& message);
    // The reply to a brightness call once the value went out (or did not).
    void AnswerWhenWritten(const QDBusMessage& call, const std::function<bool(BrightnessDone)>& ask);
    template <typename Action>
    void Run(const QDBusMessage& call, Action action);

    KeeperBusService* service_;
    TLumenToneKeeperForm* form_;
};
