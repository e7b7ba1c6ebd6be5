#pragma once

#include <QString>
#include <functional>

// The application title (the caption of every message box). The program
// entry sets it; until then it is "Lumen Tone Keeper".
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

enum class DialogKind { Information, Error, Confirmation };

// Modal boxes. A hook, when set, receives them instead of the screen, so that
// tests and headless runs are never blocked by a modal loop; its result is
// the answer to a confirmation (true for Yes).
using DialogHook = std::function<bool(DialogKind kind, const QString& text)>;
void SetDialogHook(DialogHook hook);

// ShowMessage: plain box with the application title and one OK button.
void ShowMessage(const QString& text);
// MessageDlg(mtError, [mbOK]) and the error box of unhandled exceptions.
void ShowErrorMessage(const QString& text);
// A Yes/Cancel question with the application title; true for Yes.
bool AskYesCancel(const QString& text);
