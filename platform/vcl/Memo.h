#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// A multi-line edit whose Lines split only at CR/LF pairs, as a Windows edit
// control does; a lone CR or LF stays inside its line (shown as a blank).
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent);

    int LineCount() const { return int(lines_.size()); }
    QString Line(int index) const { return index >= 0 && index < lines_.size() ? lines_[index] : QString(); }
    const QStringList& Lines() const { return lines_; }
    void ClearLines();
    // Appends the text, split at CR/LF pairs, as one or more lines.
    void AddLine(const QString& text);
    void SetLines(const QStringList& lines);
    // The lines joined by CR/LF.
    QString Text() const { return lines_.join(QStringLiteral("\r\n")); }

    void SetBorder(bool border);

private:
    void Render();
    void TakeUserEdit();

    QStringList lines_;
    bool rendering_ = false;
};
