// The window's list of kept displays and a display plugged in while the
// program runs, over the fake helper library.
#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>

#include "FrameTestFixture.h"
#include "ProgramStatus.h"

namespace {

// Runs the panel with more than one display on the fake bus. Each test fills bus.displays, starts
// the panel through the fixture and reads the kept list back, through the picker and identity
// fields or through KeptDisplays(). A display added before Start() is there from the beginning,
// while one added afterwards needs a DisplaysChanged() call and some time.
class SeveralDisplaysPanelTest : public FrameTest {};

TEST_F(SeveralDisplaysPanelTest, TheWindowListsTheKeptDisplaysAndShowsThePickedOnesIdentity) {
    Start();
    EXPECT_FALSE(frame->KeptDisplaysComboBox->isVisibleTo(frame.get())) << "one display: nothing new to pick";
    // The second Start() has to build its panel anew from the three displays set below.
    frame.reset();

    FakeDisplay other;
    other.name = "DELL U2720Q";
    other.manufacturer = "DEL";
    FakeDisplay second;
    second.name = "Velk VX24";
    second.serial = "SN0002";
    // The default FakeDisplay reads back as Velk LTK27 and is kept, the DEL one is dropped, so
    // picker index 1 stands for bus display 2.
    bus.displays = {FakeDisplay{}, other, second};
    TLumenToneKeeperFrame& panel = Start();
    QComboBox* picker = panel.KeptDisplaysComboBox;
    ASSERT_TRUE(picker->isVisibleTo(&panel));
    ASSERT_EQ(picker->count(), 2) << "the other maker's display is not kept";
    EXPECT_EQ(picker->itemText(0).toStdString(), "Velk LTK27 (SN0001)");
    EXPECT_EQ(picker->itemText(1).toStdString(), "Velk VX24 (SN0002)");
    // The policy is a set of flags, so the Tab bit is masked out and compared; Qt::StrongFocus,
    // for example, holds more bits.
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
    // A widget's geometry is relative to its parent, so only children of the same panel can be
    // compared.
    const QList<QWidget*> shown = panel.ColorModePanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : shown)
        for (QWidget* b : shown)
            if (a != b && a->isVisibleTo(&panel) && b->isVisibleTo(&panel)) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
            }

    // QComboBox signals a changed index for changes from code too, so this acts like a pick.
    picker->setCurrentIndex(1);
    EXPECT_EQ(panel.MonitorNameLabeledEdit->Text(), "Velk VX24");
    EXPECT_EQ(panel.SerialNumberLabeledEdit->Text(), "SN0002");
    EXPECT_EQ(StatusOf(panel).displayName, "Velk LTK27") << "the bus still describes the first display";
    picker->setCurrentIndex(0);
    EXPECT_EQ(panel.MonitorNameLabeledEdit->Text(), "Velk LTK27");
    EXPECT_TRUE(bus.matrices.empty()) << "nothing is written before a mode starts";
}

}  // namespace

namespace {

TEST_F(SeveralDisplaysPanelTest, AVelkDisplayPluggedInWhileRunningIsKeptOnceTheDisplaysChange) {
    TLumenToneKeeperFrame& panel = Start();
    ASSERT_EQ(panel.KeptDisplays().size(), 1u);
    FakeDisplay second;
    second.name = "Velk VX24";
    second.serial = "SN0002";
    bus.displays.push_back(second);
    panel.DisplaysChanged();  // what udev tells of a hot-plug
    QElapsedTimer waited;
    // The new display need not be listed when DisplaysChanged() returns. qWait keeps events
    // running in 20 ms slices, and the 10 s limit turns a display that never arrives into a failed
    // check instead of a hang.
    waited.start();
    while (panel.KeptDisplays().size() < 2 && waited.elapsed() < 10000) QTest::qWait(20);
    ASSERT_EQ(panel.KeptDisplays().size(), 2u);
    EXPECT_EQ(panel.KeptDisplays()[1].identity.serialNumber, "SN0002");
    EXPECT_EQ(panel.KeptDisplays()[0].identity.serialNumber, "SN0001");
}

}  // namespace
