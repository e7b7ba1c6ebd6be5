#pragma once

#include <QString>
#include <functional>

// The application title (the caption of every message box). The program
// entry sets it; until then it is "Lumen Tone Keeper".
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

enum class DialogKind { Information, Error, Confirmation };

// Message boxes. Each call returns once the user has answered, but the box
// is modal to nothing: the tray icon, its menu and the main window still
// react meanwhile. A hook, when set, receives them instead of the screen, so
// that tests and headless runs are never blocked by a box; its result is the
// answer to a confirmation (true for Yes).
using DialogHook = std::function<bool(DialogKind kind, const QString& text)>;
void SetDialogHook(DialogHook hook);

// ShowMessage: plain box with the application title, no icon and one OK
// button.
void ShowMessage(const QString& text);
// The same box for a failure told in plain words ("Failed to find any of the
// supported Velk displays."); the text also goes to stderr as one line.
void ShowFailureMessage(const QString& text);
// MessageDlg(mtError, [mbOK]) and the error box of unhandled exceptions; the
// text also goes to stderr as one line.
void ShowErrorMessage(const QString& text);
// A Yes/Cancel question with the application title and no icon; true for
// Yes.
bool AskYesCancel(const QString& text);
