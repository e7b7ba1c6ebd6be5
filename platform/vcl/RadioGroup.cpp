#include "RadioGroup.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), layout_(new QVBoxLayout(this)) {
    // Exclusive, as in any radio group.
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == itemIndex_) return;  // no change, no event
        Select(id);
        DispatchEvent(OnClick, this);
    });
}

void TRadioGroup::SetItem(int index, const QString& text) {
    items_[index] = text;
    buttons_[size_t(index)]->setText(text);
}

void TRadioGroup::SetItems(const QStringList& items) {
    for (QRadioButton* button : buttons_) delete button;
    buttons_.clear();
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        button->installEventFilter(this);
        group_.addButton(button, i);
        layout_->addWidget(button);
        buttons_.push_back(button);
    }
    Select(std::min(itemIndex_, ItemCount() - 1));
}

// Every arrow key moves the choice to the previous or next item, round the
// ends, as a Windows radio group does (Qt's own moves only along the layout's
// direction and stops at the ends); the move is a click of the item.
bool TRadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    int step = 0;
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) step = -1;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right) step = 1;
    const auto from = std::find(buttons_.begin(), buttons_.end(), watched);
    if (step == 0 || from == buttons_.end()) return false;
    const int count = ItemCount();
    QRadioButton* target = buttons_[size_t((int(from - buttons_.begin()) + step + count) % count)];
    target->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    target->click();
    return true;
}

void TRadioGroup::SetItemIndex(int index) {
    index = std::clamp(index, -1, ItemCount() - 1);
    if (index == itemIndex_) return;
    Select(index);
    if (OnClick) {
        const TNotifyEvent handler = OnClick;
        handler(this);
    }
}

void TRadioGroup::Select(int index) {
    itemIndex_ = index;
    // An exclusive group keeps its checked button; index -1 clears them all
    // with the group open for that moment.
    group_.setExclusive(false);
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(int(i) == index);
    group_.setExclusive(true);
    // Tab stops at the chosen item (the first while none is chosen); Qt
    // moves that stop only on a user's click, not on a change from code.
    const int tabStop = std::max(index, 0);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFocusPolicy(int(i) == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}
