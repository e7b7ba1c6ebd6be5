#include "Dialogs.h"

#include <QMessageBox>

namespace {
QString& TitleStore()
{
    static QString title = QStringLiteral("Lumen Tone Keeper");
    return title;
}
DialogHook& HookStore()
{
    static DialogHook hook;
    return hook;
}
}  // namespace

QString ApplicationTitle() { return TitleStore(); }
void SetApplicationTitle(const QString& title) { TitleStore() = title; }
void SetDialogHook(DialogHook hook) { HookStore() = std::move(hook); }

void ShowMessage(const QString& text)
{
    if (HookStore()) {
        HookStore()(DialogKind::Information, text);
        return;
    }
    QMessageBox::information(nullptr, ApplicationTitle(), text);
}

void ShowErrorMessage(const QString& text)
{
    if (HookStore()) {
        HookStore()(DialogKind::Error, text);
        return;
    }
    QMessageBox::critical(nullptr, ApplicationTitle(), text);
}

bool AskYesCancel(const QString& text)
{
    if (HookStore())
        return HookStore()(DialogKind::Confirmation, text);
    return QMessageBox::question(nullptr, ApplicationTitle(), text, QMessageBox::Yes | QMessageBox::Cancel,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}
