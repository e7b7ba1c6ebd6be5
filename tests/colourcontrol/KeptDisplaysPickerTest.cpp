// The kept displays as the window shows them: the picker of the Color Mode
// tab (shown while several are kept), the picked one's identity and last
// reading on the diagnostics page, and a display plugged in while the
// program runs.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "FrameTestFixture.h"
#include "ProgramStatus.h"

namespace {

class KeptDisplaysPickerTest : public FrameTest {
protected:
    static FakeDisplay Second() {
        FakeDisplay second;
        second.name = "Velk VX24";
        second.serial = "SN0002";
        second.light = {900, 850, 500, 400};
        return second;
    }
};

TEST_F(KeptDisplaysPickerTest, TheWindowListsTheKeptDisplaysAndShowsThePickedOnesIdentityAndReading) {
    Start();
    EXPECT_FALSE(frame->KeptDisplaysComboBox->isVisibleTo(frame.get())) << "one display: nothing new to pick";
    frame.reset();

    FakeDisplay other;
    other.name = "DELL U2720Q";
    other.manufacturer = "DEL";
    bus.displays = {FakeDisplay{}, other, Second()};
    WriteSettings("[CurrentUserSettings]\nColorMode=0\n");
    TLumenToneKeeperFrame& panel = Start();
    QComboBox* picker = panel.KeptDisplaysComboBox;
    ASSERT_TRUE(picker->isVisibleTo(&panel));
    ASSERT_EQ(picker->count(), 2) << "the other maker's display is not kept";
    EXPECT_EQ(picker->itemText(0).toStdString(), "Velk LTK27 (SN0001)");
    EXPECT_EQ(picker->itemText(1).toStdString(), "Velk VX24 (SN0002)");
    EXPECT_EQ(picker->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(accessible, nullptr);
    // A screen reader names the list by its label ("Displays kept:").
    bool labelled = false;
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label | QAccessible::Labelled))
        labelled = labelled || other->object() == panel.KeptDisplaysLabel;
    EXPECT_TRUE(labelled);
    EXPECT_EQ(panel.KeptDisplaysLabel->text().toStdString(), "Displays kept:");
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Displays kept:")
        << "named by its label, not its value";
    EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), "Velk LTK27 (SN0001)");
    // Tab reaches it between the mode choice and the fade time, and no
    // control of the Color Mode tab overlaps another.
    EXPECT_EQ(picker->nextInFocusChain(), panel.FadeTimeComboBox);
    const QList<QWidget*> shown = panel.ColorModePanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : shown)
        for (QWidget* b : shown)
            if (a != b && a->isVisibleTo(&panel) && b->isVisibleTo(&panel)) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
            }

    // Each display's own reading, once the automatic mode has read them both.
    panel.AutoChangeColorStartTimerTimer(nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        return panel.KeptDisplays().size() == 2 && panel.KeptDisplays()[0].reading && panel.KeptDisplays()[1].reading;
    }));
    EXPECT_EQ(panel.KeptReadingLabeledEdit->Text(), "1436 1249 677 254");
    picker->setCurrentIndex(1);
    EXPECT_EQ(panel.MonitorNameLabeledEdit->Text(), "Velk VX24");
    EXPECT_EQ(panel.SerialNumberLabeledEdit->Text(), "SN0002");
    EXPECT_EQ(panel.KeptReadingLabeledEdit->Text(), "900 850 500 400");
    EXPECT_EQ(StatusOf(panel).displayName, "Velk LTK27") << "the bus still describes the first display";
    picker->setCurrentIndex(0);
    EXPECT_EQ(panel.MonitorNameLabeledEdit->Text(), "Velk LTK27");
}

// Plugged in while the program runs: kept once the displays change, listed,
// and given the mode in force, not only a row in the list.
TEST_F(KeptDisplaysPickerTest, AVelkDisplayPluggedInWhileRunningIsKeptInTheModeInForce) {
    WriteSettings("[CurrentUserSettings]\nColorMode=2\n");
    TLumenToneKeeperFrame& panel = Start();
    panel.AutoChangeColorStartTimerTimer(nullptr);
    ASSERT_TRUE(WaitForMatrices(1));
    const FakeDisplayBus::Matrix neutral = *LastMatrix();
    ASSERT_EQ(panel.KeptDisplays().size(), 1u);

    bus.Change([&] { bus.displays.push_back(Second()); });
    panel.DisplaysChanged();  // what udev tells of a hot-plug
    ASSERT_TRUE(WaitUntil([&] { return panel.KeptDisplays().size() == 2; }));
    EXPECT_EQ(panel.KeptDisplays()[0].identity.serialNumber, "SN0001");
    EXPECT_EQ(panel.KeptDisplays()[1].identity.serialNumber, "SN0002");
    EXPECT_EQ(panel.KeptDisplaysComboBox->count(), 2);
    EXPECT_TRUE(panel.KeptDisplaysComboBox->isVisibleTo(&panel));
    const int32_t secondHandle = panel.KeptDisplays()[1].identity.handle;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<int32_t> handles = bus.MatrixHandles();
        return std::find(handles.begin(), handles.end(), secondHandle) != handles.end();
    }));
    const std::vector<int32_t> handles = bus.MatrixHandles();
    const size_t at = size_t(std::find(handles.begin(), handles.end(), secondHandle) - handles.begin());
    EXPECT_EQ(FakeDisplayBus::Rows(bus.Matrices()[at]), neutral);
}

}  // namespace
