#include "RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), layout_(new QVBoxLayout(this)) {
    group_.setExclusive(false);  // index -1 must be able to clear every button
    connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == itemIndex_) {
            Select(id);  // keep it checked; no change, no event
            return;
        }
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
        group_.addButton(button, i);
        layout_->addWidget(button);
        buttons_.push_back(button);
    }
    Select(std::min(itemIndex_, ItemCount() - 1));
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
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(int(i) == index);
}
