#pragma once

#include <QTabBar>
#include <QWidget>
#include <functional>
#include <vector>

#include "Canvas.h"

class QShortcut;
class QStackedWidget;
class TPageControl;

// One page of a TPageControl; its caption is the page's tab text.
class TTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // Null until the page is added to one.
    TPageControl* PageControl() const { return pageControl_; }

private:
    friend class TPageControl;
    QString caption_;
    TPageControl* pageControl_ = nullptr;
};

// OnDrawTab(control, canvas, tab index, tab rectangle, active).
using TDrawTabEvent =
    std::function<void(TPageControl* Control, TCanvas& Canvas, int TabIndex, const QRect& Rect, bool Active)>;

// A tab strip over a stack of pages. With OwnerDraw set and OnDrawTab
// attached, every tab is painted by the event on a canvas prepared with the
// control's font. The tabs take the keyboard focus (the arrow keys move
// between them), and Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp switch
// pages from anywhere inside the control. Without shown tabs the tab strip
// and those keys are gone, so hidden pages offer nothing to the keyboard or
// to a screen reader.
class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);

    void AddPage(TTabSheet* page);
    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(size_t(index)); }
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    void SetShowTabs(bool show);
    void SetTabSize(int width, int height);
    void SetOwnerDraw(bool ownerDraw);
    // Null while the tabs are not shown.
    QTabBar* TabBar() const { return showTabs_ ? tabBar_ : nullptr; }

    TDrawTabEvent OnDrawTab;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TTabSheet;
    friend class TOwnerDrawTabBar;
    void CreatePageKeys();
    // Ctrl+Tab and its kin: the next (1) or previous (-1) page, and the
    // focus to the tabs.
    void SwitchPage(int step);
    // Tells screen readers that the page in front left the tree and another
    // took its place.
    void AnnouncePageChange(int index);
    void UpdateTab(TTabSheet* page);
    void Arrange();

    std::vector<TTabSheet*> pages_;
    QTabBar* tabBar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::vector<QShortcut*> pageKeys_;
    int announcedPage_ = -1;
    bool ownerDraw_ = false;
    bool showTabs_ = true;
    QSize tabSize_;
};

class TOwnerDrawTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TOwnerDrawTabBar(TPageControl* control);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    TPageControl* control_;
};
