#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>
#include <vector>

#include "EventHandler.h"

class QRadioButton;
class QVBoxLayout;

// A group of radio buttons, one per item. Setting ItemIndex from code runs
// OnClick at once when the index changes and nothing when it does not; a
// user's click that selects another item runs it from the event loop, and so
// does an arrow key, which moves the choice. Tab reaches the chosen item.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent);
    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }

    int ItemCount() const { return int(items_.size()); }
    QString Item(int index) const { return items_.at(index); }
    void SetItem(int index, const QString& text);
    void SetItems(const QStringList& items);

    int ItemIndex() const { return itemIndex_; }
    // Clamped to -1 .. ItemCount() - 1, as VCL does.
    void SetItemIndex(int index);

    TNotifyEvent OnClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Select(int index);

    QStringList items_;
    std::vector<QRadioButton*> buttons_;
    QButtonGroup group_;
    QVBoxLayout* layout_;
    int itemIndex_ = -1;
};
