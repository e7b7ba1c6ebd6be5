#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The application title (the caption of every message box). The program
// entry sets it; until then it is "Lumen Tone Keeper".
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

enum class DialogKind { Information, Error, Confirmation, Notice };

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

// A box that blocks nothing, for one kind of notice: Show opens it (warning
// icon, application title, OK) and returns at once, so the colour work and
// the event loop go on while it is up. While it is open a further Show only
// puts the newer text in it: notices of one kind never stack. Each new text
// also goes to stderr as one line. Under a dialog hook the hook gets the text
// (DialogKind::Notice) instead and no box opens. An open box goes with the
// object.
class NoticeBox {
public:
    NoticeBox() = default;
    ~NoticeBox();
    NoticeBox(const NoticeBox&) = delete;
    NoticeBox& operator=(const NoticeBox&) = delete;

    void Show(const QString& text);
    bool IsOpen() const { return !box_.isNull(); }
    // The open box (for tests and screenshots); null when none is open.
    QWidget* Box() const { return box_.data(); }

private:
    QPointer<QWidget> box_;
};
