#include "DisplayNotices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QSystemTrayIcon>

#include "LumenToneKeeperFrameUnit.h"
#include "ShellTexts.h"

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kShownFor = -1;       // the server's own choice
constexpr int kAnswerBound = 2000;  // ms
// The icon name the desktop entry installs.
const QString kIconName = QStringLiteral("lumen-tone-keeper");

QPointer<QSystemTrayIcon> NoticeIcon;
uint32_t LastNoticeId = 0;

void ShowOnIcon(const QString& title, const QString& text) {
    if (NoticeIcon) NoticeIcon->showMessage(title, text, QSystemTrayIcon::Warning);
}

// The notification service's answer is awaited in the event loop, not here:
// a server that is slow or hangs never holds the interface or the automatic
// loop. A refusal (or no answer within its bound) falls back to the icon.
void ShowOnDesktop(const QString& title, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kNotifications)) {
        ShowOnIcon(title, text);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kNotifications, kNotificationsPath, kNotifications, QStringLiteral("Notify"));
    call << ApplicationTitleText << LastNoticeId << kIconName << title << text << QStringList() << QVariantMap()
         << kShownFor;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerBound), NoticeIcon.data());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [title, text](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            ShowOnIcon(title, text);
        else
            LastNoticeId = reply.value();  // the next notice takes its place
        finished->deleteLater();
    });
}

}  // namespace

DisplayNotices::Sink DisplayNotices::ShowNotice = &ShowOnDesktop;

DisplayNotices::DisplayNotices(QSystemTrayIcon* icon, TLumenToneKeeperFrame* frame) : QObject(icon), frame_(frame) {
    NoticeIcon = icon;
    connect(&frame->Keepers(), &DisplayKeepers::PresenceChanged, this,
            [this](size_t, const QString& name, bool present) { PresenceChanged(name, present); });
    connect(&frame->Keepers(), &DisplayKeepers::DisplayLeft, this, &DisplayNotices::DisplayLeft);
    connect(&frame->Keepers(), &DisplayKeepers::WriteBudgetReached, this, [this](size_t, const QString& name) {
        const StatusTexts& texts = frame_->CurrentStatusTexts();
        if (frame_->KeptDisplays().size() > 1)
            ShowNotice(ApplicationTitleText, texts.namedWriteBudgetReached.arg(name));
        else
            ShowNotice(ApplicationTitleText, texts.writeBudgetReached);
    });
}

// With one display kept the notice needs no name.
void DisplayNotices::PresenceChanged(const QString& name, bool present) {
    const StatusTexts& texts = frame_->CurrentStatusTexts();
    if (frame_->KeptDisplays().size() > 1)
        ShowNotice(ApplicationTitleText, (present ? texts.namedDisplayBack : texts.namedDisplayLost).arg(name));
    else
        ShowNotice(ApplicationTitleText, present ? texts.displayBack : texts.displayLost);
}

void DisplayNotices::DisplayLeft(const QString& name) {
    ShowNotice(ApplicationTitleText, frame_->CurrentStatusTexts().displayLeft.arg(name));
}
