#include "DisplayNotices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>
#include <QSystemTrayIcon>

#include "LumenToneKeeperFrameUnit.h"
#include "ShellTexts.h"

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kShownFor = -1;  // the server's own choice
// The icon name the desktop entry installs.
const QString kIconName = QStringLiteral("lumen-tone-keeper");

QPointer<QSystemTrayIcon> NoticeIcon;
uint32_t LastNoticeId = 0;

bool NotifyThroughService(const QString& title, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kNotifications)) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kNotifications, kNotificationsPath, kNotifications, QStringLiteral("Notify"));
    call << ApplicationTitleText << LastNoticeId << kIconName << title << text << QStringList() << QVariantMap()
         << kShownFor;
    // Bounded: a notification server that hangs must not hold the interface.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage) return false;
    if (!reply.arguments().isEmpty()) LastNoticeId = reply.arguments().first().toUInt();
    return true;
}

void ShowOnDesktop(const QString& title, const QString& text) {
    if (NotifyThroughService(title, text)) return;
    if (NoticeIcon) NoticeIcon->showMessage(title, text, QSystemTrayIcon::Warning);
}

}  // namespace

DisplayNotices::Sink DisplayNotices::ShowNotice = &ShowOnDesktop;

DisplayNotices::DisplayNotices(QSystemTrayIcon* icon, TLumenToneKeeperFrame* frame)
    : QObject(icon), frame_(frame), shownPresent_(frame->DisplayPresent()) {
    NoticeIcon = icon;
    connect(frame, &TLumenToneKeeperFrame::DisplayPresenceChanged, this, &DisplayNotices::PresenceChanged);
}

void DisplayNotices::PresenceChanged(bool present) {
    if (present == shownPresent_) return;
    shownPresent_ = present;
    const StatusTexts& texts = frame_->CurrentStatusTexts();
    ShowNotice(ApplicationTitleText, present ? texts.displayBack : texts.displayLost);
}
