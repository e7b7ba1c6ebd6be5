#pragma once

#include "UpdateCheck.h"

class TLumenToneKeeperFrame;

// What the update check needs, taken from the control panel: its
// InformationMemo, MessageTable, the settings file and the message boxes.
class FrameUpdateCheckHost : public UpdateCheckHost {
public:
    explicit FrameUpdateCheckHost(TLumenToneKeeperFrame& frame) : frame_(frame) {}

    void AppendToInformationMemo(const QString& text) override;
    QString InformationMemoLine(int index) const override;
    QString Message(int entry) const override;
    void WriteLastUpdateCheckTime(const QDateTime& now) override;
    void ShowMessage(const QString& text) override;
    void ShowFailureMessage(const QString& text) override;
    bool AskYesCancel(const QString& text) override;
    void TerminateApplication() override;

private:
    TLumenToneKeeperFrame& frame_;
};
