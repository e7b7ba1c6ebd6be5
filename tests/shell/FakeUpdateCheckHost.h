#pragma once

#include <QStringList>
#include <optional>
#include <stdexcept>

#include "UpdateCheck.h"

// Records what the update check does to the control panel, in order. The
// memo starts with the one empty line a localisation leaves and splits
// appended text at CR/LF pairs only.
class FakeUpdateCheckHost final : public UpdateCheckHost {
public:
    QStringList memo{QString()};
    QStringList events;  // "show:<text>", "ask:<text>", "time", "terminate", "start:<cmd>"
    bool answerYes = true;
    bool failTimeWrite = false;
    std::optional<QDateTime> lastCheckTime;

    void AppendToInformationMemo(const QString& text) override { memo += text.split(QStringLiteral("\r\n")); }
    QString InformationMemoLine(int index) const override { return memo.value(index); }
    QString Message(int entry) const override {
        switch (entry) {
        case 2:
            return QStringLiteral("Can not connect to server. Please try again later.");
        case 3:
            return QStringLiteral("You are using the latest version.");
        case 5:
            return QStringLiteral("Update is found");
        default:
            return QStringLiteral("entry %1").arg(entry);
        }
    }
    void WriteLastUpdateCheckTime(const QDateTime& now) override {
        if (failTimeWrite) throw std::runtime_error("Unable to write to UserSettings.ini");
        lastCheckTime = now;
        events += QStringLiteral("time");
    }
    void ShowMessage(const QString& text) override { events += QStringLiteral("show:") + text; }
    bool AskYesCancel(const QString& text) override {
        events += QStringLiteral("ask:") + text;
        return answerYes;
    }
    void TerminateApplication() override { events += QStringLiteral("terminate"); }
};
