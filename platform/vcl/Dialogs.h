#pragma once

#include <QString>
#include <functional>

// The application title (the caption of every message box). The program
// entry sets it; until then it is "Lumen Tone Keeper".
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

enum class DialogKind { Information, Error };

// Modal boxes. A hook, when set, receives them instead of the screen, so that
// tests and headless runs are never blocked by a modal loop.
using DialogHook = std::function<void(DialogKind kind, const QString& text)>;
void SetDialogHook(DialogHook hook);

// ShowMessage: plain box with the application title and one OK button.
void ShowMessage(const QString& text);
// MessageDlg(mtError, [mbOK]) and the error box of unhandled exceptions.
void ShowErrorMessage(const QString& text);
