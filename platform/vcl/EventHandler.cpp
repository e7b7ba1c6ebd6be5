/*
 * DispatchEvent skips an empty handler and runs others through RunGuarded, which turns whatever
 * they throw into an error box and then returns normally.
 */
#include "EventHandler.h"

#include <exception>

#include "Dialogs.h"

void RunGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorMessage(QStringLiteral("Unknown error."));
    }
}

void DispatchEvent(const TNotifyEvent& handler, QObject* sender) {
    if (!handler) return;
    RunGuarded([&] { handler(sender); });
}
