#pragma once

#include <QComboBox>

#include "EventHandler.h"

// csDropDown: a list with an edit field; csDropDownList: pick-only, no text
// can be typed.
enum class TComboBoxStyle { csDropDown, csDropDownList };

// A list (csDropDown unless made otherwise). Setting ItemIndex or Text from
// code raises nothing; a user's choice of an item, or typing, raises
// OnChange. Typed text leaves the list without a selected item.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent, TComboBoxStyle style = TComboBoxStyle::csDropDown);
    TComboBoxStyle Style() const { return isEditable() ? TComboBoxStyle::csDropDown : TComboBoxStyle::csDropDownList; }

    int ItemCount() const { return count(); }
    QString Item(int index) const { return itemText(index); }
    void ClearItems();
    void AddItem(const QString& text);
    void SetItems(const QStringList& items);

    int ItemIndex() const { return currentIndex(); }
    // An index outside the items leaves no selection and an empty text.
    void SetItemIndex(int index);
    QString Text() const { return currentText(); }
    // A pick-only list shows a text only as its item: other text leaves it
    // without a selection.
    void SetText(const QString& text);

    TNotifyEvent OnChange;
};
