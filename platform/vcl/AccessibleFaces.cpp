#include "AccessibleFaces.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QWindow>

#include "ComboBox.h"
#include "Image.h"
#include "PageControl.h"
#include "Panel.h"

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

// One tab of a tab strip. Selected is the tab in front; focused only while
// the strip itself has the keyboard focus (Qt's own face calls the tab in
// front focused wherever the focus is, and none selected).
class TTabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TTabAccessible(QTabBar* tabs, int index) : tabs_(tabs), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    bool isValid() const override { return tabs_ && index_ < tabs_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return tabs_ ? tabs_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(tabs_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) return tabs_->tabText(index_);
        if (t == QAccessible::Description) return tabs_->tabToolTip(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect tab = tabs_->tabRect(index_);
        return QRect(tabs_->mapToGlobal(tab.topLeft()), tab.size());
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool inFront = index_ == tabs_->currentIndex();
        s.selectable = true;
        s.selected = inFront;
        s.focusable = true;
        s.focused = inFront && tabs_->hasFocus();
        s.disabled = !tabs_->isTabEnabled(index_);
        s.invisible = !tabs_->isVisible() || !tabs_->isTabVisible(index_);
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && isValid()) tabs_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> tabs_;
    int index_;
};

// A tab strip: its tabs, without the scroll buttons (the strip never
// scrolls, and Qt names them in English whatever the language).
class TTabBarAccessible final : public QAccessibleWidget {
public:
    explicit TTabBarAccessible(QTabBar* tabs) : QAccessibleWidget(tabs, QAccessible::PageTabList) {}
    ~TTabBarAccessible() override {
        for (QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Tabs()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= Tabs()->count()) return nullptr;
        if (const QAccessible::Id id = tabs_.value(index)) return QAccessible::accessibleInterface(id);
        auto* tab = new TTabAccessible(Tabs(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        return Tabs()->hasFocus() ? child(Tabs()->currentIndex()) : nullptr;
    }

private:
    QTabBar* Tabs() const { return static_cast<QTabBar*>(widget()); }
    mutable QHash<int, QAccessible::Id> tabs_;
};

// A class of ours whose nearest Qt class is a plain widget or frame: a
// container, whatever it is called.
bool IsOurContainer(const QMetaObject* meta) {
    if (QByteArray(meta->className()).startsWith('Q')) return false;
    while (meta && !QByteArray(meta->className()).startsWith('Q')) meta = meta->superClass();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject;
}

QList<QWidget*> ShownChildrenOf(const QWidget* widget) {
    QList<QWidget*> shown;
    if (const auto* pages = qobject_cast<const TPageControl*>(widget)) {
        if (QTabBar* tabs = pages->TabBar(); tabs && !tabs->isHidden()) shown << tabs;
        if (pages->ActivePageIndex() >= 0) {
            TTabSheet* page = pages->Pages(pages->ActivePageIndex());
            if (TakesPartInAccessibleTree(page)) shown << page;
        }
        return shown;
    }
    for (QObject* object : widget->children())
        if (object->isWidgetType() && TakesPartInAccessibleTree(static_cast<QWidget*>(object)))
            shown << static_cast<QWidget*>(object);
    return shown;
}

QAccessibleInterface* AccessibleFaceFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Each object is asked for by its own class first, then by its bases.
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    if (auto* list = qobject_cast<TComboBox*>(widget)) return new TComboBoxAccessible(list);
    if (auto* tabs = qobject_cast<TOwnerDrawTabBar*>(widget)) return new TTabBarAccessible(tabs);
    // Windows take their own faces (the main window is a frame).
    if (!widget->isWindow() && IsOurContainer(object->metaObject())) return new TShownChildrenAccessible(widget);
    return nullptr;
}

}  // namespace

// A container of ours without a name takes part only for what it holds: a
// bare fill (a separator line) or an empty page has nothing to read.
bool TakesPartInAccessibleTree(const QWidget* widget) {
    if (widget->isWindow() || widget->isHidden()) return false;
    if (!widget->accessibleName().isEmpty()) return true;
    if (qobject_cast<const TImage*>(widget)) return false;
    return !IsOurContainer(widget->metaObject()) || !ShownChildrenOf(widget).isEmpty();
}

TShownChildrenAccessible::TShownChildrenAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

// A page's parent in the tree is its page control.
QAccessibleInterface* TShownChildrenAccessible::parent() const {
    if (const auto* page = qobject_cast<const TTabSheet*>(widget()); page && page->PageControl())
        return QAccessible::queryAccessibleInterface(page->PageControl());
    return QAccessibleWidget::parent();
}

QList<QWidget*> TShownChildrenAccessible::ShownChildren() const { return ShownChildrenOf(widget()); }

int TShownChildrenAccessible::childCount() const { return int(ShownChildren().size()); }

QAccessibleInterface* TShownChildrenAccessible::child(int index) const {
    const QList<QWidget*> shown = ShownChildren();
    return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
}

int TShownChildrenAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
    return int(ShownChildren().indexOf(static_cast<QWidget*>(child->object())));
}

void InstallAccessibleFaces() { QAccessible::installFactory(&AccessibleFaceFactory); }
