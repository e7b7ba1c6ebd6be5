/*
 * Subscribes to logind's sleep signal and passes on only its second half, the wake-up, as
 * Resumed(). The bus is tried once, in the constructor; if that fails, watching_ stays false for
 * the object's life.
 */
#include "SleepWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>
#include <cstdio>

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPrepareForSleep = QStringLiteral("PrepareForSleep");
}  // namespace

SleepWatch::SleepWatch(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    // The slot takes the whole message, so that a signal with other arguments
    // than logind's one boolean is reported rather than silently dropped.
    watching_ = bus.connect(kLogindService, kLogindPath, kManagerInterface, kPrepareForSleep, this,
                            SLOT(PrepareForSleep(QDBusMessage)));
}

void SleepWatch::PrepareForSleep(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // The count is tested first, because first() needs a non-empty list.
    if (arguments.size() != 1 || arguments.first().metaType().id() != QMetaType::Bool) {
        std::fprintf(
            stderr,
            "Lumen Tone Keeper: ignored a PrepareForSleep signal with arguments \"%s\" (one boolean expected)\n",
            qPrintable(message.signature()));
        return;
    }
    // logind sends true before the machine sleeps and false after it wakes, so true is passed over
    // silently.
    if (!arguments.first().toBool()) emit Resumed();
}
