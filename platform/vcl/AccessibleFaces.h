#pragma once

#include <QAccessibleWidget>
#include <QList>

// What a screen reader meets of the stand-ins. Qt's own faces list every
// child widget, shown or not; ours list only what is on the screen.

// The face of a container of ours (a class of ours built on a plain QWidget
// or QFrame: panels, pages, page controls, the panel and the main window):
// its children are the ones shown, less pure decoration (a picture without
// a name, a bare fill such as a separator line). A page control's children
// are its tab strip and the page in front, without the stack between.
class TShownChildrenAccessible : public QAccessibleWidget {
public:
    explicit TShownChildrenAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client);

    QAccessibleInterface* parent() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> ShownChildren() const;
};

// Whether `widget` has a place in the accessible tree: it is not hidden in
// its own right and not mere decoration.
bool TakesPartInAccessibleTree(const QWidget* widget);

// Installs the stand-ins' faces; every stand-in that has one calls it (Qt
// keeps a factory once).
void InstallAccessibleFaces();
