/*
 * Stacks the label over the edit without outer margins; both are children owned by this widget.
 */
#include "LabeledEdit.h"

#include <QVBoxLayout>

TLabeledEdit::TLabeledEdit(QWidget* parent) : QWidget(parent), label_(new QLabel(this)), edit_(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    // A mnemonic in the label's text now moves the focus to the edit.
    label_->setBuddy(edit_);
}
