// The panel by keyboard alone: Tab and Shift+Tab in reading order, the
// arrow keys in the mode group, and the keys that switch the two tabs.
#include <QApplication>
#include <QRadioButton>
#include <QTabBar>
#include <algorithm>
#include <functional>

#include "FrameTestFixture.h"
#include "QtTestPrinters.h"

namespace {

class PanelKeyboardTest : public FrameTest {
protected:
    // The panel shown as the active window, its stored mode `colorMode`.
    TLumenToneKeeperFrame& Shown(int colorMode) {
        WriteSettings("[CurrentUserSettings]\nColorMode=" + QByteArray::number(colorMode) + "\n");
        TLumenToneKeeperFrame& panel = Start();
        panel.show();
        panel.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
        return panel;
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the focus";
        QTest::keyClick(focus, key, modifiers);
    }
    static QRadioButton* ModeButton(const TLumenToneKeeperFrame& panel, int index) {
        return panel.ColorChangeRadioGroup->findChildren<QRadioButton*>().at(index);
    }
    // The controls the focus visits from the tabs on, pressing `key` until it
    // is back on the tabs (at most 30 presses).
    static std::vector<QWidget*> FocusRound(TLumenToneKeeperFrame& panel, Qt::KeyboardModifiers modifiers) {
        QWidget* tabs = panel.LumenToneKeeperPageControl->TabBar();
        tabs->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> visited;
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QWidget* focus = QApplication::focusWidget();
            if (focus == tabs) break;
            visited.push_back(focus);
        }
        return visited;
    }
};

std::vector<QWidget*> Reversed(std::vector<QWidget*> widgets) {
    std::reverse(widgets.begin(), widgets.end());
    return widgets;
}

QStringList Names(const std::vector<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* widget : widgets)
        names << (!widget ? QStringLiteral("nothing")
                  : widget->objectName().isEmpty()
                      ? QLatin1String(widget->metaObject()->className()) + u' ' + widget->property("text").toString()
                      : widget->objectName());
    return names;
}

// From the tabs, Tab goes through the shown page (the mode group stops at
// the chosen mode only, then the page of that mode) and back to the tabs;
// Shift+Tab goes the same way back.
TEST_F(PanelKeyboardTest, TabAndShiftTabVisitEveryShownControlInReadingOrder) {
    struct Case {
        int colorMode;
        int page;
        std::function<std::vector<QWidget*>(TLumenToneKeeperFrame&)> controls;
    };
    const Case cases[] = {
        {97, 0,
         [](TLumenToneKeeperFrame& p) {
             return std::vector<QWidget*>{ModeButton(p, 1), p.Lux1CheckBox,     p.Lux1ComboBox,
                                          p.Lux64CheckBox,  p.Lux64ComboBox,    p.Lux350CheckBox,
                                          p.Lux350ComboBox, p.FadeTimeComboBox, p.StrengthSlider};
         }},
        {0, 0,
         [](TLumenToneKeeperFrame& p) {
             return std::vector<QWidget*>{ModeButton(p, 0), p.ColorModeMemo, p.FadeTimeComboBox, p.StrengthSlider};
         }},
        {2, 0,
         [](TLumenToneKeeperFrame& p) {
             return std::vector<QWidget*>{ModeButton(p, 2), p.FadeTimeComboBox, p.StrengthSlider};
         }},
        {0, 1,
         [](TLumenToneKeeperFrame& p) {
             return std::vector<QWidget*>{p.LanguageComboBox, p.AutoStartCheckBox, p.AboutLumenToneKeeperMemo};
         }},
    };
    for (const Case& c : cases) {
        TLumenToneKeeperFrame& panel = Shown(c.colorMode);
        SCOPED_TRACE(testing::Message() << "ColorMode " << c.colorMode << ", page " << c.page);
        panel.LumenToneKeeperPageControl->SetActivePageIndex(c.page);
        const std::vector<QWidget*> expected = c.controls(panel);
        EXPECT_EQ(Names(FocusRound(panel, Qt::NoModifier)), Names(expected));
        EXPECT_EQ(Names(FocusRound(panel, Qt::ShiftModifier)), Names(Reversed(expected)));
        frame.reset();
    }
}

// The arrow keys move the choice as in any radio group, and each move is a
// click: the mode is stored and started through the start timer.
TEST_F(PanelKeyboardTest, ArrowKeysMoveTheModeAndRunTheClickHandler) {
    TLumenToneKeeperFrame& panel = Shown(2);
    ModeButton(panel, 2)->setFocus(Qt::TabFocusReason);
    struct Step {
        Qt::Key key;
        int index;
        const char* stored;
    };
    // Round the ends both ways: Up on the first goes to the last, Down on
    // the last to the first.
    const Step steps[] = {{Qt::Key_Up, 1, "ColorMode=1\n"},   {Qt::Key_Up, 0, "ColorMode=0\n"},
                          {Qt::Key_Up, 2, "ColorMode=2\n"},   {Qt::Key_Down, 0, "ColorMode=0\n"},
                          {Qt::Key_Down, 1, "ColorMode=1\n"}, {Qt::Key_Right, 2, "ColorMode=2\n"},
                          {Qt::Key_Left, 1, "ColorMode=1\n"}};
    for (const Step& step : steps) {
        panel.AutoChangeColorStartTimer->SetEnabled(false);
        Press(step.key);
        EXPECT_EQ(panel.ColorChangeRadioGroup->ItemIndex(), step.index) << step.stored;
        EXPECT_EQ(QApplication::focusWidget(), ModeButton(panel, step.index)) << step.stored;
        EXPECT_TRUE(ModeButton(panel, step.index)->isChecked()) << step.stored;
        EXPECT_EQ(panel.ColorMode.ModeBits(), step.index) << step.stored;
        EXPECT_TRUE(ReadSettings().contains(step.stored)) << step.stored;
        EXPECT_TRUE(panel.AutoChangeColorStartTimer->Enabled()) << step.stored;
    }
    int checked = 0;
    for (int i = 0; i < 3; ++i) checked += ModeButton(panel, i)->isChecked();
    EXPECT_EQ(checked, 1);
}

// Ctrl+Tab, Ctrl+PgDn and their reverse keys switch between the two tabs from
// a control on either page, and the tabs take the focus.
TEST_F(PanelKeyboardTest, ControlKeysSwitchTheTabsAndTheTabsTakeTheFocus) {
    TLumenToneKeeperFrame& panel = Shown(0);
    TPageControl* pages = panel.LumenToneKeeperPageControl;
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
                          {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                          {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier},
                          {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier}};
    for (const Case& c : cases) {
        for (int from = 0; from < 2; ++from) {
            pages->SetActivePageIndex(from);
            QWidget* start = from == 0 ? static_cast<QWidget*>(ModeButton(panel, 0)) : panel.LanguageComboBox;
            start->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), start) << c.name;
            Press(c.key, c.modifiers);
            EXPECT_EQ(pages->ActivePageIndex(), 1 - from) << c.name << " from page " << from;
            EXPECT_EQ(pages->TabBar()->currentIndex(), 1 - from) << c.name;
            EXPECT_EQ(QApplication::focusWidget(), pages->TabBar()) << c.name;
        }
    }
    // On the tabs, the arrow keys move between them.
    Press(Qt::Key_Right);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    Press(Qt::Key_Left);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
}

}  // namespace
