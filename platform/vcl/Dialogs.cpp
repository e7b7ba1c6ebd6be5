#include "Dialogs.h"

#include <QEventLoop>
#include <QMessageBox>
#include <cstdio>

namespace {
QString& TitleStore() {
    static QString title = QStringLiteral("Lumen Tone Keeper");
    return title;
}
DialogHook& HookStore() {
    static DialogHook hook;
    return hook;
}

// Waits for the user's answer without making the box modal: the tray icon,
// its menu and the main window keep working while it is open. The answer is
// Cancel (or OK) when the box goes away without one, as when the program
// ends meanwhile.
QMessageBox::StandardButton AnswerOf(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton preferred) {
    QMessageBox box(icon, ApplicationTitle(), text, buttons);
    box.setDefaultButton(preferred);
    box.setWindowModality(Qt::NonModal);
    QEventLoop answered;
    QObject::connect(&box, &QMessageBox::finished, &answered, &QEventLoop::quit);
    box.show();
    box.raise();
    box.activateWindow();
    answered.exec();
    return box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
}

// A failure shown in a box is also one line on stderr, so that a start from a
// terminal tells why.
void ReportOnStderr(const QString& text) {
    QString line = text.simplified();
    if (line.isEmpty()) line = QStringLiteral("(no message)");
    std::fprintf(stderr, "%s: %s\n", ApplicationTitle().toLocal8Bit().constData(), line.toLocal8Bit().constData());
    std::fflush(stderr);
}
}  // namespace

QString ApplicationTitle() { return TitleStore(); }
void SetApplicationTitle(const QString& title) { TitleStore() = title; }
void SetDialogHook(DialogHook hook) { HookStore() = std::move(hook); }

void ShowMessage(const QString& text) {
    if (HookStore()) {
        HookStore()(DialogKind::Information, text);
        return;
    }
    AnswerOf(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowFailureMessage(const QString& text) {
    ReportOnStderr(text);
    ShowMessage(text);
}

void ShowErrorMessage(const QString& text) {
    ReportOnStderr(text);
    if (HookStore()) {
        HookStore()(DialogKind::Error, text);
        return;
    }
    AnswerOf(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesCancel(const QString& text) {
    if (HookStore()) return HookStore()(DialogKind::Confirmation, text);
    return AnswerOf(QMessageBox::NoIcon, text, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

NoticeBox::~NoticeBox() { delete box_.data(); }

void NoticeBox::Show(const QString& text) {
    auto* open = qobject_cast<QMessageBox*>(box_.data());
    if (open && open->text() == text) return;
    ReportOnStderr(text);
    if (HookStore()) {
        HookStore()(DialogKind::Notice, text);
        return;
    }
    if (open) {
        open->setText(text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box_ = box;
    box->show();
    box->raise();
    box->activateWindow();
}
