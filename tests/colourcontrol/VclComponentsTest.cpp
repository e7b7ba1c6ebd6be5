// VCL behaviours the control panel relies on, reproduced by our components.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CheckBox.h"
#include "ComboBox.h"
#include "ComponentList.h"
#include "Dialogs.h"
#include "EventHandler.h"
#include "Label.h"
#include "Memo.h"
#include "PageControl.h"
#include "RadioGroup.h"
#include "StyleManager.h"
#include "SysUtils.h"
#include "TestApplication.h"
#include "TrackBar.h"

namespace {

// Pins down what callers of the components rely on: which changes raise an event, whether an error
// reaches the caller or becomes a dialog, what happens to values out of range, and how texts are
// parsed. The fixture's hook takes the place of the dialogs, records kind and text and answers
// false; TearDown removes it so that it cannot outlive the vector it writes to. Components take
// the host widget as parent, and the SysUtils and style tests need neither fixture nor widgets.
class VclTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Widgets); }
    void SetUp() override {
        SetDialogHook([this](DialogKind kind, const QString& text) {
            dialogs.push_back({kind, text});
            return false;
        });
    }
    void TearDown() override { SetDialogHook({}); }

    std::vector<std::pair<DialogKind, QString>> dialogs;
    QWidget host;
};

TEST_F(VclTest, RadioGroupRaisesClickOnlyWhenTheIndexChanges) {
    TRadioGroup group(&host);
    group.SetItems({"a", "b", "c"});
    // The count goes to 1 for index 1, stays there for the repeat, reaches 2 for index 7 and 3 for
    // the button, and stays at 3 once OnClick is null.
    int clicks = 0;
    group.OnClick = [&](QObject*) { ++clicks; };
    group.SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    group.SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    group.SetItemIndex(7);  // clamped to the last item
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);

    // A user's click on another item raises it too, and selects that item.
    group.findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(clicks, 3);

    // Detached, nothing runs; the selection still changes.
    group.OnClick = nullptr;
    group.SetItemIndex(1);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_EQ(clicks, 3);

    // New item texts keep the selection.
    group.SetItem(1, "B");
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_EQ(group.Item(1), "B");
}

TEST_F(VclTest, CheckBoxRaisesClickWhenItsStateChangesFromCodeOrByTheUser) {
    TCheckBox box(&host);
    std::vector<bool> seen;
    // The handler reads the box itself, so the recorded values also show that the state has
    // changed before the event is raised.
    box.OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, &box);
        seen.push_back(box.Checked());
    };
    box.SetChecked(true);
    box.SetChecked(true);  // no change, no event
    box.SetChecked(false);
    box.click();  // the user's click
    // Four actions leave three entries: true, nothing for the repeat, false, and true again from
    // the click.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST_F(VclTest, ErrorsOfAProgrammaticChangeReachTheCallerWhileAUserClickShowsThem) {
    TCheckBox box(&host);
    box.OnClick = [](QObject*) { throw std::runtime_error("Unable to write to /x/UserSettings.ini"); };
    // A change from code passes the handler's exception on, so code calling SetChecked has to be
    // ready for it.
    EXPECT_THROW(box.SetChecked(true), std::runtime_error);
    EXPECT_TRUE(dialogs.empty());

    // Here the call comes through Qt's signal delivery, which exceptions must not cross, so the
    // error has to be caught on the way and shown.
    box.click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].first, DialogKind::Error);
    EXPECT_EQ(dialogs[0].second, "Unable to write to /x/UserSettings.ini");
}

TEST_F(VclTest, ComboBoxIndexFromCodeIsSilentAndTypingClearsTheSelection) {
    TComboBox list(&host);
    list.SetItems({"1Lux / A", "1Lux / D50", "1Lux / D65"});
    EXPECT_EQ(list.ItemIndex(), -1);  // filling selects nothing
    int changes = 0;
    list.OnChange = [&](QObject*) { ++changes; };
    list.SetItemIndex(2);
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(list.Text(), "1Lux / D65");
    list.SetItemIndex(3);  // beyond the items: no selection
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    EXPECT_EQ(changes, 0);

    list.SetItemIndex(0);
    // With the old text selected, the first letter replaces it in a single change. The five
    // letters of "typed" therefore give exactly five events.
    list.lineEdit()->selectAll();
    QTest::keyClicks(list.lineEdit(), "typed");
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Text(), "typed");
    EXPECT_EQ(changes, 5);

    // Emitting the signal alone raises OnChange; it does not move the index as a real pick would.
    list.activated(1);  // the user picks an item from the drop-down
    EXPECT_EQ(changes, 6);
}

TEST_F(VclTest, PickOnlyComboBoxTakesNoTypedText) {
    TComboBox list(&host, TComboBoxStyle::csDropDownList);
    EXPECT_EQ(list.Style(), TComboBoxStyle::csDropDownList);
    // A pick-only list has no edit line, so code that handles both styles must expect null here.
    EXPECT_EQ(list.lineEdit(), nullptr);
    list.SetItems({"64Lux / A", "64Lux / D50", "64Lux / D65"});
    EXPECT_EQ(list.ItemIndex(), -1);  // filling selects nothing
    int changes = 0;
    list.OnChange = [&](QObject*) { ++changes; };
    list.SetText("hello");  // not an item: no selection, no text
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    list.SetText("64Lux / D65");
    EXPECT_EQ(list.ItemIndex(), 2);

    // Letters typed into a QComboBox without an edit line search for an item that begins with
    // them. No item begins with "hello", so index 2 stays.
    QTest::keyClicks(&list, "hello");
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(list.Text(), "64Lux / D65");
    EXPECT_EQ(changes, 0);

    list.activated(0);  // the user picks an item from the drop-down
    EXPECT_EQ(changes, 1);
}

TEST_F(VclTest, MemoLinesSplitOnlyAtCrLfPairs) {
    TMemo memo(&host);
    // The text holds two CR LF pairs. The lone LF and the lone CR stay inside the second line, and
    // the pair at the end opens a third, empty line.
    memo.AddLine("one\r\ntwo\nstill two\rand\r\n");
    EXPECT_EQ(memo.Lines(), (QStringList{"one", "two\nstill two\rand", ""}));
    memo.ClearLines();
    // An empty text still adds a line, so the count is 1 and not 0.
    memo.AddLine("");
    EXPECT_EQ(memo.LineCount(), 1);
    // An index past the last line gives an empty text and no error.
    EXPECT_EQ(memo.Line(5), "");
}

// The tab strip is the page control's first stop on Tab, before the page's
// controls, also once its tabs have been hidden and shown again (a new strip
// is made then, which would otherwise join the window's focus chain last).
TEST_F(VclTest, TabReachesTheTabStripBeforeThePageAfterTheTabsAreHiddenAndShownAgain) {
    QWidget window;
    // Qt adds widgets to the focus chain as they are created, so the order of creation here sets
    // the order that is expected below.
    auto* before = new QLineEdit(&window);
    auto* pages = new TPageControl(&window);
    auto* page = new TTabSheet(pages);
    page->SetCaption(QStringLiteral("One"));
    pages->AddPage(page);
    auto* onPage = new QLineEdit(page);
    auto* after = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    // Without an active window there is no focus widget, and the key presses below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto round = [&] {
        before->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> visited;
        // Three presses lead from the first field over the strip and the page's field to the last
        // one.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
        }
        return visited;
    };
    for (const char* when : {"new", "tabs hidden and shown again"}) {
        // The strip is asked for again in each round, because hiding and showing the tabs at the
        // end of the first round replaces the object.
        EXPECT_EQ(round(), (std::vector<QWidget*>{pages->TabBar(), onPage, after})) << when;
        pages->SetShowTabs(false);
        pages->SetShowTabs(true);
    }
}

TEST_F(VclTest, TrackBarRaisesChangeForANewPosition) {
    TTrackBar bar(&host);
    bar.setRange(0, 255);
    std::vector<int> seen;
    bar.OnChange = [&](QObject*) { seen.push_back(bar.Position()); };
    bar.SetPosition(200);
    bar.SetPosition(200);
    bar.SetPosition(999);  // clamped to 255
    // Three calls give two events: the repeated 200 is silent, and 999 is reported as the 255 it
    // was limited to.
    EXPECT_EQ(seen, (std::vector<int>{200, 255}));
}

TEST_F(VclTest, ComponentListKeepsCreationOrderAndExactClassNames) {
    TComponentList components;
    // The widgets are children of host, which deletes them, and the name given here becomes their
    // objectName.
    components.Add(new TLabel(&host), "First");
    components.Add(new TCheckBox(&host), "Second");
    components.Add(new TMemo(&host), "Third");
    ASSERT_EQ(components.ComponentCount(), 3);
    EXPECT_EQ(components.Components(0)->objectName(), "First");
    EXPECT_EQ(ClassName(components.Components(1)), "TCheckBox");

    EXPECT_EQ(ClassName(components.Components(2)), "TMemo");  // not its Qt base class
}

TEST(SysUtilsTest, StrToFloatFollowsTheLocaleAndNamesBadText) {
    // The number is written with the system locale's own separators, for example a decimal comma
    // in German, so the check holds whatever locale the machine uses.
    EXPECT_DOUBLE_EQ(StrToFloat(QLocale::system().toString(1436.5)), 1436.5);
    EXPECT_DOUBLE_EQ(StrToFloat("677"), 677.0);
    // Caught by hand because the message is checked as well as the type; it must quote the text
    // that could not be read.
    try {
        StrToFloat("abc");
        FAIL() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'abc' is not a valid floating point value");
    }
    EXPECT_THROW(StrToFloat(""), EConvertError);
}

TEST(SysUtilsTest, StrToIntDefReadsDecimalAndHexOrGivesTheDefault) {
    // Leading spaces are accepted and trailing ones are not. Hex is marked by 0x, 0X or $, so 0x51
    // is 5 * 16 + 1 = 81, and a bare 0x has no digits and gives the default. 99999999999 is beyond
    // the largest 32-bit int, 2147483647, and gives the default too.
    const std::vector<std::pair<QString, int>> cases = {
        {"200", 200}, {"-15", -15}, {"  254", 254}, {"0x51", 81}, {"0X1f", 31},        {"$10", 16},
        {"", -1},     {"abc", -1},  {"12a", -1},    {"254 ", -1}, {"99999999999", -1}, {"0x", -1},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(StrToIntDef(text, -1), expected) << text.toStdString();
}

TEST(StyleManagerTest, AppliesARegisteredStyleOnlyWhenItIsNotActive) {
    // The registered styles are shared by the whole process, so the test clears them before and
    // after itself.
    TStyleManager::Reset();
    EXPECT_FALSE(TStyleManager::TrySetStyle("Velk LTK"));  // nothing registered: nothing done
    int applied = 0;
    // The comma expression counts the call and then returns true to report success.
    TStyleManager::RegisterStyle("Velk LTK", [&] { return ++applied, true; });
    EXPECT_TRUE(TStyleManager::TrySetStyle("Velk LTK"));
    // The result is true again although the function does not run a second time: true means that
    // the style is active, not that it was just applied.
    EXPECT_TRUE(TStyleManager::TrySetStyle("Velk LTK"));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Velk LTK");
    TStyleManager::Reset();
}

}  // namespace

namespace {

// The boxes on the screen (no hook): each waits for its answer without being
// modal, and only the error box carries an icon. A picture of each goes to
// the build folder for a person to look at.
TEST_F(VclTest, MessageBoxesWaitForTheAnswerWithoutBeingModalAndOnlyTheErrorBoxHasAnIcon) {
    // SetUp has installed the recording hook; without it the calls below open real boxes.
    SetDialogHook({});
    struct Case {
        const char* name;
        // Functions without an answer are wrapped to return true, so one check serves all cases.
        // For the update offer, true is the Yes answer.
        std::function<bool()> show;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    const Case cases[] = {
        {"information",
         [] {
             ShowMessage("You are using the latest version.");
             return true;
         },
         QMessageBox::NoIcon, QMessageBox::Ok},
        {"failure",
         [] {
             ShowFailureMessage("Failed to find any of the supported Velk displays.");
             return true;
         },
         QMessageBox::NoIcon, QMessageBox::Ok},
        {"update-offer", [] { return AskYesCancel("Update is found"); }, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::Cancel},
        {"error",
         [] {
             ShowErrorMessage("Unable to set auto start.");
             return true;
         },
         QMessageBox::Critical, QMessageBox::Ok},
    };
    const QString folder = QStringLiteral(LTK_BIN_DIR "/../box-screenshots");
    QDir().mkpath(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox* seen = nullptr;
        // Starts as a value the final check rejects, so the test passes only if the timer really
        // read the box.
        Qt::WindowModality modality = Qt::ApplicationModal;
        // c.show() does not return until its box is answered, so the inspection is scheduled
        // beforehand and runs from the event loop while the box waits.
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) seen = box;
            if (!seen) return;
            modality = seen->windowModality();
            EXPECT_EQ(seen->icon(), c.icon);
            EXPECT_EQ(seen->standardButtons(), c.buttons);
            EXPECT_EQ(seen->windowTitle(), ApplicationTitle());
            seen->grab().save(folder + '/' + c.name + ".png");
            QTest::keyClick(seen, Qt::Key_Return);  // the first button: OK or Yes
        });
        // Closes a box that nobody answered, so a failure cannot hang the run. It captures
        // nothing, because it may fire after this round's variables are gone.
        QTimer::singleShot(5000, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w)) box->reject();
        });
        EXPECT_TRUE(c.show());
        ASSERT_NE(seen, nullptr) << "no box was shown";
        // Compares the copy taken while the box was open, as the box itself may no longer exist.
        EXPECT_EQ(modality, Qt::NonModal);
    }
}

}  // namespace
