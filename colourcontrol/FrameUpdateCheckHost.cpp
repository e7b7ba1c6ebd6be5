/*
 * Carries the update check's requests to the control panel's frame, the message boxes and Qt's
 * application object.
 */
#include "FrameUpdateCheckHost.h"

#include <QCoreApplication>

#include "Dialogs.h"
#include "LumenToneKeeperFrameUnit.h"

void FrameUpdateCheckHost::AppendToInformationMemo(const QString& text) { frame_.InformationMemo->AddLine(text); }

QString FrameUpdateCheckHost::InformationMemoLine(int index) const { return frame_.InformationMemo->Line(index); }

QString FrameUpdateCheckHost::Message(int entry) const {
    // Entries 1 to 5 index the table; 0 or 6 gives an empty string.
    return entry >= 1 && entry <= 5 ? MessageTable[size_t(entry)] : QString();
}

void FrameUpdateCheckHost::WriteLastUpdateCheckTime(const QDateTime& now) { frame_.StoreLastUpdateCheckTime(now); }

// The leading :: is needed here and in the next two: without it the method would call itself
// endlessly.
void FrameUpdateCheckHost::ShowMessage(const QString& text) { ::ShowMessage(text); }

void FrameUpdateCheckHost::ShowFailureMessage(const QString& text) { ::ShowFailureMessage(text); }

bool FrameUpdateCheckHost::AskYesCancel(const QString& text) { return ::AskYesCancel(text); }

void FrameUpdateCheckHost::TerminateApplication() { QCoreApplication::quit(); }
