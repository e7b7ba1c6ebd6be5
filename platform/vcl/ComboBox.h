#pragma once

#include <QComboBox>

#include "EventHandler.h"

// A list with an edit field (csDropDown). Setting ItemIndex or Text from code
// raises nothing; a user's choice of an item, or typing, raises OnChange.
// Typed text leaves the list without a selected item.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent);

    int ItemCount() const { return count(); }
    QString Item(int index) const { return itemText(index); }
    void ClearItems();
    void AddItem(const QString& text);
    void SetItems(const QStringList& items);

    int ItemIndex() const { return currentIndex(); }
    // An index outside the items leaves no selection and an empty text.
    void SetItemIndex(int index);
    QString Text() const { return currentText(); }
    void SetText(const QString& text);

    TNotifyEvent OnChange;
};
