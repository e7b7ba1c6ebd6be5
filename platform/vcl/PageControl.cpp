#include "PageControl.h"

#include <QAccessible>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <utility>

#include "AccessibleFaces.h"
#include "EventHandler.h"

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent) { InstallAccessibleFaces(); }

void TTabSheet::SetCaption(const QString& caption) {
    caption_ = caption;
    if (pageControl_) pageControl_->UpdateTab(this);
}

TOwnerDrawTabBar::TOwnerDrawTabBar(TPageControl* control) : QTabBar(control), control_(control) {
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

QSize TOwnerDrawTabBar::tabSizeHint(int index) const {
    if (control_->tabSize_.isValid()) return control_->tabSize_;
    return QTabBar::tabSizeHint(index);
}

void TOwnerDrawTabBar::paintEvent(QPaintEvent* event) {
    if (!control_->ownerDraw_ || !control_->OnDrawTab) {
        QTabBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        TCanvas canvas(painter, control_->font());
        const QRect rect = tabRect(i);
        const bool active = i == currentIndex();
        RunGuarded([&] { control_->OnDrawTab(control_, canvas, i, rect, active); });
    }
    // The drawn tabs cover the style's focus frame: the focused tab gets a
    // dotted one inside its edge, in the colour of its text.
    if (hasFocus() && currentIndex() >= 0) {
        QPen pen(painter.pen().color(), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(tabRect(currentIndex()).adjusted(3, 3, -4, -4));
    }
}

// Qt announces the strip as focused once this handler is done; the tab in
// front, which a screen reader reads, follows it.
void TOwnerDrawTabBar::focusInEvent(QFocusEvent* event) {
    QTabBar::focusInEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (!QAccessible::isActive() || !hasFocus() || currentIndex() < 0) return;
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(currentIndex());
        QAccessible::updateAccessibility(&focus);
    });
}

// The tab strip is created before the pages, so the focus reaches the tabs
// before the controls of a page; it stays, hidden while the tabs are not
// shown, so it keeps that place in the focus chain.
TPageControl::TPageControl(QWidget* parent) : QWidget(parent) {
    InstallAccessibleFaces();
    tabBar_ = new TOwnerDrawTabBar(this);
    stack_ = new QStackedWidget(this);
    connect(tabBar_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    connect(stack_, &QStackedWidget::currentChanged, this, &TPageControl::AnnouncePageChange);
    CreatePageKeys();
}

void TPageControl::CreatePageKeys() {
    // Shortcuts rather than key presses: the focused control (a list that
    // searches its items as keys come) would take the keys first. Only a
    // control with shown tabs has them, so nested ones never compete.
    // Ctrl+Shift+Tab in the one form Qt matches: a Backtab key with Shift
    // is looked up as Ctrl+Shift+Tab and as Ctrl+Backtab, never as the
    // platform's Ctrl+Shift+Backtab, and two of them bound would be
    // ambiguous, so neither would act.
    const std::pair<QList<QKeySequence>, int> keys[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}, -1},
    };
    for (const auto& [sequences, step] : keys) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(sequences);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { SwitchPage(step); });
        pageKeys_.push_back(shortcut);
    }
}

void TPageControl::AddPage(TTabSheet* page) {
    page->pageControl_ = this;
    pages_.push_back(page);
    stack_->addWidget(page);
    tabBar_->addTab(page->Caption());
    Arrange();
}

int TPageControl::ActivePageIndex() const { return stack_->currentIndex(); }

void TPageControl::SetActivePageIndex(int index) {
    if (index < 0 || index >= PageCount()) return;
    tabBar_->setCurrentIndex(index);
    stack_->setCurrentIndex(index);
}

void TPageControl::SetShowTabs(bool show) {
    if (show == showTabs_) return;
    showTabs_ = show;
    tabBar_->setVisible(show);
    if (show) {
        CreatePageKeys();
    } else {
        for (QShortcut* shortcut : pageKeys_) delete shortcut;
        pageKeys_.clear();
    }
    Arrange();
}

void TPageControl::SetTabSize(int width, int height) {
    tabSize_ = QSize(width, height);
    Arrange();
}

void TPageControl::SetOwnerDraw(bool ownerDraw) {
    ownerDraw_ = ownerDraw;
    tabBar_->update();
}

void TPageControl::UpdateTab(TTabSheet* page) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == page) tabBar_->setTabText(int(i), page->Caption());
    tabBar_->update();
}

void TPageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

void TPageControl::SwitchPage(int step) {
    if (!showTabs_ || PageCount() < 2) return;
    const int count = PageCount();
    int index = ActivePageIndex();
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (tabBar_->isTabEnabled(index)) break;
    }
    SetActivePageIndex(index);
    tabBar_->setFocus(Qt::TabFocusReason);
}

void TPageControl::AnnouncePageChange(int index) {
    const int gone = std::exchange(announcedPage_, index);
    if (!QAccessible::isActive() || gone == index) return;
    if (gone >= 0 && gone < PageCount()) {
        QAccessibleEvent left(Pages(gone), QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&left);
    }
    if (index >= 0 && index < PageCount()) {
        QAccessibleEvent came(Pages(index), QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&came);
    }
}

void TPageControl::Arrange() {
    const int tabsHeight = showTabs_ ? tabBar_->sizeHint().height() : 0;
    if (showTabs_) tabBar_->setGeometry(0, 0, width(), tabsHeight);
    stack_->setGeometry(0, tabsHeight, width(), height() - tabsHeight);
}
