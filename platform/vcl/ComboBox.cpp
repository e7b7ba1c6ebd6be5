/*
 * Keeps the selected index and the edit field's text in step, and reports the user's picks and
 * typing through OnChange. Changes from code run under a signal blocker.
 */
#include "ComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "AccessibleFaces.h"

TComboBox::TComboBox(QWidget* parent, TComboBoxStyle style) : QComboBox(parent) {
    InstallAccessibleFaces();
    connect(this, &QComboBox::activated, this, [this] { DispatchEvent(OnChange, this); });
    // A pick-only list has no line edit, so the rest is for the editable style.
    if (style == TComboBoxStyle::csDropDownList) return;
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        {
            const QSignalBlocker blocker(this);
            const int cursor = lineEdit()->cursorPosition();
            // Dropping the selection also empties the edit field, so the typed text and the cursor
            // are put back afterwards. setText raises no textEdited, so this does not recurse.
            setCurrentIndex(-1);
            lineEdit()->setText(text);
            lineEdit()->setCursorPosition(cursor);
        }
        // Outside the blocker's scope, so the combo box can signal again while the handler runs.
        DispatchEvent(OnChange, this);
    });
}

void TComboBox::ClearItems() {
    const QSignalBlocker blocker(this);
    clear();
}

void TComboBox::AddItem(const QString& text) {
    const QSignalBlocker blocker(this);
    const QString shown = currentText();
    const int index = currentIndex();
    addItem(text);
    // Adding to an empty list must not select the new item.
    setCurrentIndex(index);
    // Setting index -1 above wiped any free text in the edit field.
    if (index < 0 && lineEdit()) lineEdit()->setText(shown);
}

void TComboBox::SetItems(const QStringList& items) {
    ClearItems();
    for (const QString& item : items) AddItem(item);
}

void TComboBox::SetItemIndex(int index) {
    const QSignalBlocker blocker(this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TComboBox::SetText(const QString& text) {
    const QSignalBlocker blocker(this);
    // Case counts: "red" does not select an item "Red" but stays as free text in an editable list.
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    if (index < 0 && lineEdit()) lineEdit()->setText(text);
}
