#include "PageControl.h"

#include <QPainter>
#include <QStackedWidget>

#include "EventHandler.h"

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent) {}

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
}

TPageControl::TPageControl(QWidget* parent)
    : QWidget(parent), tabBar_(new TOwnerDrawTabBar(this)), stack_(new QStackedWidget(this)) {
    connect(tabBar_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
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
    showTabs_ = show;
    tabBar_->setVisible(show);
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

void TPageControl::Arrange() {
    const int tabsHeight = showTabs_ ? tabBar_->sizeHint().height() : 0;
    tabBar_->setGeometry(0, 0, width(), tabsHeight);
    stack_->setGeometry(0, tabsHeight, width(), height() - tabsHeight);
}
