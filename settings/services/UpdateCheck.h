#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

#include "UpdateRequest.h"

// What the update check needs from the control panel that runs it.
class UpdateCheckHost {
public:
    virtual ~UpdateCheckHost() = default;
    // InformationMemo: appending splits at CR/LF pairs only.
    virtual void AppendToInformationMemo(const QString& text) = 0;
    virtual QString InformationMemoLine(int index) const = 0;  // "" past the end
    virtual QString Message(int entry) const = 0;              // MessageTable entry 1..5
    // "LastUpdateCheckTime"; may raise IniWriteError when the file cannot be
    // written (the control panel's host tells the user instead and goes on).
    virtual void WriteLastUpdateCheckTime(const QDateTime& now) = 0;
    virtual void ShowMessage(const QString& text) = 0;
    // The same box for a failure (no usable answer), which is also reported
    // on stderr where the host can.
    virtual void ShowFailureMessage(const QString& text) { ShowMessage(text); }
    virtual bool AskYesCancel(const QString& text) = 0;  // true for Yes
    virtual void TerminateApplication() = 0;
};

// The whole check: request, memo, version, messages, the updater offer.
void CheckForUpdates(UpdateCheckHost& host);

// Where and how the check asks, and how it starts the updater.
struct UpdateCheckOptions {
    UpdateRequest request;
    std::function<void(const QString& commandLine)> startProgram;
};

// UpdateServerBaseUrl (the build's, or $LTK_UPDATE_SERVER when set) + the
// update file's path, the 15 s bound, 64 KiB, StartExternalProgram.
UpdateCheckOptions DefaultUpdateCheckOptions();
QUrl UpdateFileUrl(const QString& serverBaseUrl);

void CheckForUpdates(UpdateCheckHost& host, const UpdateCheckOptions& options);
