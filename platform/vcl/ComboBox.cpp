#include "ComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Qt's own face of a list names it by its value on Linux; a screen reader
// then says "English" where the user needs "Select Language:". This one
// names it as any other control (its accessible name, else its label) and
// gives the value apart. Its one child is the drop-down list, as in Qt's.
class TComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit TComboBoxAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return List()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == List()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            List()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ComboBoxAccessibleFactory(const QString& className, QObject* object) {
    if (className == u"TComboBox" && object && object->isWidgetType())
        return new TComboBoxAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

TComboBox::TComboBox(QWidget* parent, TComboBoxStyle style) : QComboBox(parent) {
    QAccessible::installFactory(&ComboBoxAccessibleFactory);  // once: Qt keeps each factory once
    connect(this, &QComboBox::activated, this, [this] { DispatchEvent(OnChange, this); });
    if (style == TComboBoxStyle::csDropDownList) return;
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        {
            const QSignalBlocker blocker(this);
            const int cursor = lineEdit()->cursorPosition();
            setCurrentIndex(-1);
            lineEdit()->setText(text);
            lineEdit()->setCursorPosition(cursor);
        }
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
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    if (index < 0 && lineEdit()) lineEdit()->setText(text);
}
