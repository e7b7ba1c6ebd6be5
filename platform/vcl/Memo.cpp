/*
 * lines_ is the master copy and the document its view: changes from code reach the view through
 * Render, and user edits come back through TakeUserEdit.
 */
#include "Memo.h"

#include <QTextBlock>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);  // VCL's WantTabs false: Tab moves on to the next control
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Render's setPlainText raises textChanged too; without the flag, lines_ would be reread
        // from the shown text and lose its lone CRs and LFs.
        if (!rendering_) TakeUserEdit();
    });
}

void TMemo::ClearLines() {
    lines_.clear();
    Render();
}

void TMemo::AddLine(const QString& text) {
    // "a\r\nb\nc" adds two lines, "a" and "b\nc".
    lines_ += text.split(QStringLiteral("\r\n"));
    Render();
}

void TMemo::SetLines(const QStringList& lines) {
    lines_ = lines;
    Render();
}

void TMemo::SetBorder(bool border) { setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame); }

void TMemo::Render() {
    rendering_ = true;
    QStringList shown;
    shown.reserve(lines_.size());
    for (QString line : lines_) {
        line.replace(u'\r', u' ');
        line.replace(u'\n', u' ');
        shown << line;
    }
    setPlainText(shown.join(u'\n'));
    rendering_ = false;
}

void TMemo::TakeUserEdit() {
    lines_.clear();
    // An empty document still has one block, which would otherwise count as a line.
    if (document()->isEmpty()) return;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) lines_ << block.text();
}
