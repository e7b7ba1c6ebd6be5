/*
 * The two child widgets hold all the state. The accessors lend them out, but they stay owned by
 * this widget.
 */
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// An edit with its caption label above it (VCL's TLabeledEdit).
class TLabeledEdit : public QWidget {
    Q_OBJECT
public:
    explicit TLabeledEdit(QWidget* parent);
    QLabel* EditLabel() const { return label_; }
    QLineEdit* Edit() const { return edit_; }
    QString Text() const { return edit_->text(); }
    void SetText(const QString& text) { edit_->setText(text); }
    // Stops only the user's typing; SetText still works.
    void SetReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

private:
    QLabel* label_;
    QLineEdit* edit_;
};
