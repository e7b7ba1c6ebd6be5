/*
 * Shows the tray program's state on D-Bus and turns bus calls into actions of its main window.
 * Once Register has exported the object and taken the name, the panel's change signals lead to
 * PublishChanges, which compares a fresh property map with the one last announced and sends the
 * difference. The adaptor answers property reads from the live state, while its slots check the
 * caller's user, then the arguments, and only then act on the form. Failures go back as D-Bus
 * error replies, and a brightness call is answered when the outcome of its write is known.
 */
#include "KeeperBusService.h"

#include <QPointer>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <exception>
#include <optional>
#include <unistd.h>

#include "GentleChangeLimits.h"
#include "KeeperBus.h"
#include "LumenToneKeeperFormUnit.h"
#include "ProgramStatus.h"

namespace {

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kFailed = QStringLiteral("org.freedesktop.DBus.Error.Failed");
constexpr int kBrightnessMax = 255;  // the panel's track bar

ProgramStatus StatusOfForm(const TLumenToneKeeperForm* form) { return StatusOf(*form->LumenToneKeeperFrame1); }

QList<int> ReadingList(const std::optional<SensorReading>& reading) {
    // D-Bus has no null value, so an empty list stands for no reading.
    if (!reading) return {};
    return {reading->red, reading->green, reading->blue, reading->white};
}

// Flattens the matrix row by row, so a client must know the row length to take it apart; an empty
// list means there is no matrix.
QList<double> MatrixList(const std::optional<GainMatrix>& matrix) {
    QList<double> values;
    if (matrix)
        for (const GainRow& row : *matrix)
            for (double gain : row) values << gain;
    return values;
}

QList<bool> SensorFaultList(const ProgramStatus& status) {
    QList<bool> faults;
    // An absent display gets false whatever its fault flag says, but keeps its place, so that the
    // indexes match those of the display list.
    for (const KeptDisplayStatus& kept : status.displays) faults.append(kept.present && kept.sensorFault);
    return faults;
}

// Shortest time between two announcements of the write counts.
constexpr qint64 kCountsAnnouncedEveryMs = 60000;

// Puts four numbers per display into one flat list, so the display at index i starts at 4 * i: the
// second display's brightness writes of today are at index 5.
QList<qulonglong> WriteCountList(const ProgramStatus& status) {
    QList<qulonglong> counts;
    for (const KeptDisplayStatus& kept : status.displays)
        counts << kept.writes.matrixToday << kept.writes.brightnessToday << kept.writes.matrixInAll
               << kept.writes.brightnessInAll;
    return counts;
}

QList<KeeperBusDisplay> DisplayList(const ProgramStatus& status) {
    QList<KeeperBusDisplay> displays;
    for (const KeptDisplayStatus& kept : status.displays)
        displays.append({kept.identity.name, kept.identity.serialNumber, kept.identity.where, kept.present,
                         ReadingList(kept.reading), MatrixList(kept.matrix)});
    return displays;
}

}  // namespace

KeeperBusService::KeeperBusService(TLumenToneKeeperForm* form)
    : QObject(form), form_(form), bus_(QStringLiteral("none")) {
    // The display list uses a custom type, which QtDBus can marshal only once it is registered, so
    // this comes before the object is exported.
    RegisterKeeperBusTypes();
    // The adaptor is a QObject child of the service: the service deletes it, and ExportAdaptors
    // finds it among the children.
    new KeeperBusAdaptor(this, form);
    TLumenToneKeeperFrame* frame = form->LumenToneKeeperFrame1;
    // Every change of a kept display's status comes as KeptDisplaysChanged.
    connect(frame, &TLumenToneKeeperFrame::ColorModeChanged, this, &KeeperBusService::PublishChanges);
    // Signals that arrive before Register succeeded do no harm, as PublishChanges returns at once
    // until then.
    connect(frame, &TLumenToneKeeperFrame::KeptDisplaysChanged, this, &KeeperBusService::PublishChanges);
    connect(frame, &TLumenToneKeeperFrame::TransitionMsChanged, this, &KeeperBusService::PublishChanges);
    connect(frame, &TLumenToneKeeperFrame::AdaptationStrengthChanged, this, &KeeperBusService::PublishChanges);
    connect(frame, &TLumenToneKeeperFrame::SettingsNotSavedChanged, this, &KeeperBusService::PublishChanges);
    countsDue_.setSingleShot(true);
    connect(&countsDue_, &QTimer::timeout, this, &KeeperBusService::PublishChanges);
}

KeeperBusService::~KeeperBusService() {
    // Without a successful Register, bus_ is still the unconnected placeholder and there is
    // nothing to give back.
    if (!registered_) return;
    bus_.unregisterObject(KeeperBus::Path);
    bus_.unregisterService(KeeperBus::Service);
}

bool KeeperBusService::Register(QDBusConnection bus) {
    if (!bus.isConnected()) return false;
    // The object is exported before the name is taken, so a client that sees the name appear
    // already finds the object behind it. If the name cannot be had, the export is undone and the
    // service stays unregistered.
    if (!bus.registerObject(KeeperBus::Path, this, QDBusConnection::ExportAdaptors)) return false;
    if (!bus.registerService(KeeperBus::Service)) {
        bus.unregisterObject(KeeperBus::Path);
        return false;
    }
    bus_ = bus;
    registered_ = true;
    // The baseline for later comparisons: the first announcement carries what changed after this
    // point. countsPublished_ is not started here, so the first change of the write counts goes
    // out without a wait.
    published_ = Properties();
    return true;
}

// The keys must be the adaptor's property names, because PublishChanges announces them as they
// stand. A property added to the adaptor needs an entry here too, or its changes are never
// announced.
QVariantMap KeeperBusService::Properties() const {
    const ProgramStatus status = StatusOfForm(form_);
    return {{QStringLiteral("Mode"), ColorModeName(status.mode)},
            {QStringLiteral("Preset"), status.preset},
            {QStringLiteral("DisplayName"), status.displayName},
            {QStringLiteral("LastReading"), QVariant::fromValue(ReadingList(status.reading))},
            {QStringLiteral("LastMatrix"), QVariant::fromValue(MatrixList(status.matrix))},
            {QStringLiteral("DisplayPresent"), status.displayPresent},
            {QStringLiteral("Displays"), QVariant::fromValue(DisplayList(status))},
            {QStringLiteral("TransitionMs"), form_->LumenToneKeeperFrame1->TransitionMs()},
            {QStringLiteral("Strength"), form_->LumenToneKeeperFrame1->AdaptationStrength()},
            {QStringLiteral("SensorFault"), status.sensorFault},
            {QStringLiteral("SensorFaults"), QVariant::fromValue(SensorFaultList(status))},
            {QStringLiteral("WriteCounts"), QVariant::fromValue(WriteCountList(status))},
            {QStringLiteral("SettingsNotSaved"), form_->LumenToneKeeperFrame1->SettingsNotSaved()}};
}

// Tells the bus only what changed since it was last told.
void KeeperBusService::PublishChanges() {
    if (!registered_) return;
    QVariantMap now = Properties();
    const QString counts = QStringLiteral("WriteCounts");
    // Inside the minute the old counts are put back into the new map, so neither the comparison
    // below nor published_ takes in the new ones. The difference therefore survives until a later
    // call may announce it.
    if (now.value(counts) != published_.value(counts) && countsPublished_.isValid() &&
        countsPublished_.elapsed() < kCountsAnnouncedEveryMs) {
        // Told with the next change, or when the minute is over.
        now.insert(counts, published_.value(counts));
        // Waits for the rest of the minute: with counts announced 20 s ago that is 60000 - 20000 +
        // 1 = 40001 ms. A timer already running is left alone, so steady writes cannot push the
        // announcement back. Should it fire a little early, this branch starts it again for the
        // remainder.
        if (!countsDue_.isActive()) countsDue_.start(int(kCountsAnnouncedEveryMs - countsPublished_.elapsed()) + 1);
    }
    QVariantMap changed;
    // Values are compared whole: a new reading on one display sends the complete display list
    // again.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (published_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    // A call where nothing but held-back counts changed ends here, without a signal.
    if (changed.isEmpty()) return;
    // The minute runs from the moment counts really go out, not from their last change.
    if (changed.contains(counts)) countsPublished_.start();
    published_ = now;
    QDBusMessage signal = QDBusMessage::createSignal(KeeperBus::Path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The arguments the standard signal asks for: the interface, the changed properties with their
    // values, and the names of properties invalidated without a value, of which there are none
    // here.
    signal << KeeperBus::Interface << changed << QStringList();
    bus_.send(signal);
}

KeeperBusAdaptor::KeeperBusAdaptor(KeeperBusService* service, TLumenToneKeeperForm* form)
    : QDBusAbstractAdaptor(service), service_(service), form_(form) {
    // PropertiesChanged is built by hand in PublishChanges, so signals of the service are not
    // passed on to the bus automatically.
    setAutoRelaySignals(false);
}

// The getters read the state at the time of the call, so a client asking for WriteCounts may get
// newer numbers than the last announcement carried.
QString KeeperBusAdaptor::Mode() const { return ColorModeName(StatusOfForm(form_).mode); }
int KeeperBusAdaptor::Preset() const { return StatusOfForm(form_).preset; }
QString KeeperBusAdaptor::DisplayName() const { return StatusOfForm(form_).displayName; }
QList<int> KeeperBusAdaptor::LastReading() const { return ReadingList(StatusOfForm(form_).reading); }
QList<double> KeeperBusAdaptor::LastMatrix() const { return MatrixList(StatusOfForm(form_).matrix); }
bool KeeperBusAdaptor::DisplayPresent() const { return StatusOfForm(form_).displayPresent; }
QList<KeeperBusDisplay> KeeperBusAdaptor::Displays() const { return DisplayList(StatusOfForm(form_)); }
int KeeperBusAdaptor::TransitionMs() const { return form_->LumenToneKeeperFrame1->TransitionMs(); }
int KeeperBusAdaptor::Strength() const { return form_->LumenToneKeeperFrame1->AdaptationStrength(); }
bool KeeperBusAdaptor::SensorFault() const { return StatusOfForm(form_).sensorFault; }
QList<bool> KeeperBusAdaptor::SensorFaults() const { return SensorFaultList(StatusOfForm(form_)); }
QList<qulonglong> KeeperBusAdaptor::WriteCounts() const { return WriteCountList(StatusOfForm(form_)); }
QString KeeperBusAdaptor::SettingsNotSaved() const { return form_->LumenToneKeeperFrame1->SettingsNotSaved(); }

void KeeperBusAdaptor::Fail(const QDBusMessage& call, const QString& errorName, const QString& message) {
    // The error is the reply: Qt sends no empty one after it.
    call.setDelayedReply(true);
    service_->Bus().send(call.createErrorReply(errorName, message));
}

// The session bus is the user's own; a caller of another user (a bus opened
// to others by its configuration) is refused all the same.
bool KeeperBusAdaptor::CallerIsOurUser(const QDBusMessage& call) {
    // Asks the bus itself which user owns the caller's connection, as the message carries no user
    // id. A failed lookup, for example because the caller has already left the bus, counts as a
    // refusal. After false the error reply is already sent, and the slot must simply return.
    const QDBusReply<uint> uid = service_->Bus().interface()->serviceUid(call.service());
    if (uid.isValid() && uid.value() == ::getuid()) return true;
    Fail(call, kAccessDenied, QStringLiteral("only the user running Lumen Tone Keeper may control it"));
    return false;
}

// Runs a checked command as the menu runs its items: an error it raises
// becomes the caller's error reply instead of a box on the desktop.
template <typename Action>
void KeeperBusAdaptor::Run(const QDBusMessage& call, Action action) {
    // No exception may leave the slot, since it was called from Qt's event handling. When the
    // action succeeds, no delayed reply was requested, so Qt itself sends the empty reply.
    try {
        action();
    } catch (const std::exception& error) {
        Fail(call, kFailed, QString::fromUtf8(error.what()));
    } catch (...) {
        Fail(call, kFailed, QStringLiteral("the command failed"));
    }
}

void KeeperBusAdaptor::SetMode(const QString& mode, const QDBusMessage& call) {
    if (!CallerIsOurUser(call)) return;
    const std::optional<ColorModeKind> kind = ColorModeFromName(KeeperBus::ModeNamed(mode));
    if (!kind) {
        Fail(call, kInvalidArgs, QStringLiteral("unknown mode '%1': use auto, manual or disabled").arg(mode));
        return;
    }
    Run(call, [&] {
        // The manual mode resumes the remembered preset.
        form_->LumenToneKeeperFrame1->ChooseMode(*kind);
    });
}

void KeeperBusAdaptor::SetPreset(int preset, const QDBusMessage& call) {
    if (!CallerIsOurUser(call)) return;
    // Presets count from 1 on the bus.
    if (preset < 1 || preset > PresetCount) {
        Fail(call, kInvalidArgs, QStringLiteral("preset %1 is outside 1 to %2").arg(preset).arg(PresetCount));
        return;
    }
    Run(call, [&] { form_->LumenToneKeeperFrame1->ChoosePreset(preset); });
}

void KeeperBusAdaptor::SetBrightness(int brightness, const QDBusMessage& call) {
    if (!CallerIsOurUser(call)) return;
    if (brightness < 0 || brightness > kBrightnessMax) {
        Fail(call, kInvalidArgs,
             QStringLiteral("brightness %1 is outside 0 to %2").arg(brightness).arg(kBrightnessMax));
        return;
    }
    // Reported as a failure rather than a bad argument: the value is fine, but there is no display
    // to take it.
    if (StatusOfForm(form_).displayName.isEmpty()) {
        Fail(call, kFailed, QStringLiteral("no Velk display is selected"));
        return;
    }
    // Does not go through Run, because Qt would answer the call when the slot returns, before the
    // display took the value.
    AnswerWhenWritten(call, [&](BrightnessDone done) {
        return form_->LumenToneKeeperFrame1->SetBrightness(brightness, std::move(done));
    });
}

void KeeperBusAdaptor::SetDisplayBrightness(int display, int brightness, const QDBusMessage& call) {
    if (!CallerIsOurUser(call)) return;
    // Counts the same list that Displays is built from, so the number a client read there is the
    // one checked here.
    const qsizetype kept = qsizetype(StatusOfForm(form_).displays.size());
    if (display < 1 || display > kept) {
        Fail(call, kInvalidArgs,
             kept == 0 ? QStringLiteral("no Velk display is kept")
                       : QStringLiteral("display %1 is outside 1 to %2").arg(display).arg(kept));
        return;
    }
    if (brightness < 0 || brightness > kBrightnessMax) {
        Fail(call, kInvalidArgs,
             QStringLiteral("brightness %1 is outside 0 to %2").arg(brightness).arg(kBrightnessMax));
        return;
    }
    AnswerWhenWritten(call, [&](BrightnessDone done) {
        // The bus counts displays from 1 and the panel from 0: display 2 becomes index 1. The
        // range check above keeps the subtraction from going below zero.
        return form_->LumenToneKeeperFrame1->SetBrightnessOf(size_t(display - 1), brightness, std::move(done));
    });
}

// Calls that come faster than the display takes them are coalesced: the
// latest value goes out, and each call is answered by the write that carried
// its value or the one that replaced it.
void KeeperBusAdaptor::AnswerWhenWritten(const QDBusMessage& call, const std::function<bool(BrightnessDone)>& ask) {
    // Has to come before ask: otherwise Qt would send an empty reply on return, and the real one
    // would be a second answer to the same call.
    call.setDelayedReply(true);
    // The answer may come long after this slot returned. The guarded pointer turns null if the
    // service is destroyed meanwhile, and the message is copied because `call` is a reference that
    // does not outlive the slot.
    const QPointer<KeeperBusService> service(service_);
    const QDBusMessage pending = call;
    const auto answer = [service, pending](bool written) {
        if (!service) return;
        service->Bus().send(
            written ? pending.createReply()
                    : pending.createErrorReply(kFailed, QStringLiteral("the display did not take the brightness (it "
                                                                       "does not answer)")));
    };
    // False from ask means the request was not taken up, so the error goes out from here. A callee
    // that returns false must not also call the callback, or the caller would be answered twice.
    if (!ask(answer)) answer(false);
}

void KeeperBusAdaptor::ShowWindow(const QDBusMessage& call) {
    if (!CallerIsOurUser(call)) return;
    // Qt hands a slot that takes only the message every call of its name,
    // whatever its arguments.
    if (!call.arguments().isEmpty()) {
        Fail(call, kInvalidArgs, QStringLiteral("ShowWindow takes no arguments"));
        return;
    }
    Run(call, [&] { form_->LumenToneKeeperCTrayIconRestore(form_); });
}

void KeeperBusAdaptor::SetTransition(int ms, const QDBusMessage& call) {
    if (!CallerIsOurUser(call)) return;
    // The check and the message use the same range object, so the limits told to the caller are
    // the ones in force.
    if (!ltk::TransitionMsRange.Contains(ms)) {
        Fail(call, kInvalidArgs,
             QStringLiteral("fade time %1 ms is outside %2 to %3")
                 .arg(ms)
                 .arg(ltk::TransitionMsRange.low)
                 .arg(ltk::TransitionMsRange.high));
        return;
    }
    Run(call, [&] { form_->LumenToneKeeperFrame1->SetTransitionMs(ms); });
}

void KeeperBusAdaptor::SetStrength(int percent, const QDBusMessage& call) {
    if (!CallerIsOurUser(call)) return;
    if (!ltk::AdaptationStrengthRange.Contains(percent)) {
        // The lone percent sign after %1 is no place marker, as no digit follows it: a value of
        // 150 reads "strength 150 %".
        Fail(call, kInvalidArgs,
             QStringLiteral("strength %1 % is outside %2 to %3")
                 .arg(percent)
                 .arg(ltk::AdaptationStrengthRange.low)
                 .arg(ltk::AdaptationStrengthRange.high));
        return;
    }
    Run(call, [&] { form_->LumenToneKeeperFrame1->SetAdaptationStrength(percent); });
}
