// The tray icon's tooltip and the display notices, in the interface's
// language.
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include "DDCHelper.h"
#include "DisplayNotices.h"
#include "FormTestFixture.h"
#include "IniFile.h"
#include "TrayToolTip.h"

namespace {

using namespace std::chrono_literals;

// Taken from the source tree, so a changed translation in the shipped file shows up here as a
// failed comparison.
const QString ShippedLanguageFile = QStringLiteral(LTK_SOURCE_DIR "/resources/Language.ini");

// One row of whole expected tooltips, in UTF-8. `language` is the name handed to
// `ReadStatusTexts`; the other three belong to the three statuses built in the first test.
struct LanguageTexts {
    const char* language;
    const char* automatic;  // name, reading, matrix age
    const char* manual;     // preset 9, no display selected
    const char* disabled;   // a display that does not answer
};

// What a user of each of the four languages reads in the tooltip.
const LanguageTexts kTexts[] = {
    {"English",
     "Lumen Tone Keeper\nAutomatic\nDisplay: Velk VX27\nLight (R G B W): 1436 1249 677 254\nColor sent 5 min ago",
     "Lumen Tone Keeper\nManual: 350Lux / D65\nDisplay: none",
     "Lumen Tone Keeper\nDisabled\nDisplay: Velk VX27\nThe display does not answer"},
    {"繁體中文", "Lumen Tone Keeper\n自動\n顯示器：Velk VX27\n環境光 (R G B W)：1436 1249 677 254\n5 分鐘前送出色彩",
     "Lumen Tone Keeper\n手動：350Lux / D65\n顯示器：無", "Lumen Tone Keeper\n停用\n顯示器：Velk VX27\n顯示器沒有回應"},
    {"简体中文", "Lumen Tone Keeper\n自动\n显示器：Velk VX27\n环境光 (R G B W)：1436 1249 677 254\n5 分钟前发送色彩",
     "Lumen Tone Keeper\n手动：350Lux / D65\n显示器：无", "Lumen Tone Keeper\n禁用\n显示器：Velk VX27\n显示器没有响应"},
    {"日本語",
     "Lumen Tone Keeper\n自動\nディスプレイ: Velk VX27\n環境光 (R G B W): 1436 1249 677 254\n5 分前に色を送信しました",
     "Lumen Tone Keeper\n手動: 350Lux / D65\nディスプレイ: なし",
     "Lumen Tone Keeper\n無効\nディスプレイ: Velk VX27\nディスプレイが応答しません"},
};

TEST(TrayToolTipText, SpeaksEachOfTheFourLanguages) {
    const IniFile file(ShippedLanguageFile);
    // One fixed instant serves both for setting the ages and for the calls, so the time the test
    // takes cannot shift a result.
    const auto now = std::chrono::steady_clock::now();
    ProgramStatus automatic;
    automatic.mode = ColorModeKind::Automatic;
    automatic.displayName = QStringLiteral("Velk VX27");
    automatic.displayPresent = true;
    automatic.reading = SensorReading{1436, 1249, 677, 254};
    // The age is cut to whole minutes: 5 min 20 s reads as "5 min ago".
    automatic.matrixSentAt = now - 5min - 20s;
    // The display name stays empty, which gives "Display: none" and no line about a display that
    // does not answer.
    ProgramStatus manual;
    manual.mode = ColorModeKind::Manual;
    manual.preset = 9;
    // The mode and the presence are left at their defaults, which the expected text shows to be
    // disabled and not present.
    ProgramStatus disabled;
    disabled.displayName = QStringLiteral("Velk VX27");
    disabled.reading = automatic.reading;  // shown only in the automatic mode
    disabled.matrixSentAt = now;

    for (const LanguageTexts& texts : kTexts) {
        SCOPED_TRACE(texts.language);
        const StatusTexts status = ReadStatusTexts(file, QString::fromUtf8(texts.language));
        EXPECT_EQ(TrayToolTipText(automatic, status, now), QString::fromUtf8(texts.automatic));
        EXPECT_EQ(TrayToolTipText(manual, status, now), QString::fromUtf8(texts.manual));
        EXPECT_EQ(TrayToolTipText(disabled, status, now), QString::fromUtf8(texts.disabled));
    }
}

// Checks the last line together with the time until the tooltip is due again. That time runs to
// the next full minute even when the line counts hours: an age of 26 h 30 s gives 30 s, though "26
// h" would still stand then.
TEST(TrayToolTipText, AgeOfTheMatrixAndWhenItNextChanges) {
    const StatusTexts texts;  // built-in English
    const auto now = std::chrono::steady_clock::now();
    ProgramStatus status;
    status.mode = ColorModeKind::Automatic;
    struct Case {
        std::optional<std::chrono::milliseconds> age;
        const char* lastLine;
        std::optional<std::chrono::milliseconds> changesIn;
    };
    for (const Case& c :
         {Case{std::nullopt, "No color sent yet", std::nullopt}, Case{10s, "Color sent less than a minute ago", 50s},
          Case{59min + 59s, "Color sent 59 min ago", 1s}, Case{60min, "Color sent 1 h ago", 60s},
          Case{26h + 30s, "Color sent 26 h ago", 30s}}) {
        // The status is reused from case to case, so an old time must not remain when a case has
        // no age.
        status.matrixSentAt.reset();
        if (c.age) status.matrixSentAt = now - *c.age;
        const QStringList lines = TrayToolTipText(status, texts, now).split(u'\n');
        EXPECT_EQ(lines.back(), QString::fromLatin1(c.lastLine));
        // The lines come in a fixed order: program, mode, display, light, color. The indexes here
        // and in the next test rest on it.
        EXPECT_EQ(lines[2], "Display: none");
        EXPECT_EQ(lines[3], "Light: no complete reading yet");
        EXPECT_EQ(TrayToolTipChangesIn(status, now), c.changesIn) << c.lastLine;
    }
    // Outside the automatic mode the text has no age: nothing to wake for.
    status.mode = ColorModeKind::Manual;
    // In the automatic mode this age would give 50 s, so the empty result comes from the mode
    // alone.
    status.matrixSentAt = now - 10s;
    EXPECT_EQ(TrayToolTipChangesIn(status, now), std::nullopt);
}

// The fault text stands at index 3, where the light reading is otherwise, and must not be joined
// by the text for a display that does not answer.
TEST(TrayToolTipText, ASensorFaultShowsInTheAutomaticModeInEachLanguage) {
    const IniFile file(ShippedLanguageFile);
    const auto now = std::chrono::steady_clock::now();
    ProgramStatus status;
    status.mode = ColorModeKind::Automatic;
    status.displayName = QStringLiteral("Velk VX27");
    status.displayPresent = true;
    status.sensorFault = true;
    const struct {
        const char* language;
        const char* line;
    } cases[] = {{"English", "Light sensor fault: its readings are incomplete"},
                 {"繁體中文", "環境光感測器故障：讀數不完整"},
                 {"简体中文", "环境光传感器故障：读数不完整"},
                 {"日本語", "環境光センサーの異常: 測定値が不完全です"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const StatusTexts texts = ReadStatusTexts(file, QString::fromUtf8(c.language));
        const QStringList lines = TrayToolTipText(status, texts, now).split(u'\n');
        // Ends the test before `lines[3]` could reach past a shorter list.
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[3], QString::fromUtf8(c.line));
        EXPECT_FALSE(lines.contains(texts.notAnswering)) << "the display answers";
    }
    status.mode = ColorModeKind::Manual;  // no readings there: nothing to tell
    EXPECT_FALSE(TrayToolTipText(status, StatusTexts(), now).contains(StatusTexts().sensorFault));
}

// Goes to one millisecond on either side of a limit. At 59999 ms the text is still "now" and
// changes in 1 ms; at 60 s it is "1 min" with a full 60 s to go; at 60001 ms, 59999 ms remain.
TEST(TrayToolTipText, TheAgeTurnsToMinutesAtExactlyOneMinute) {
    // Texts with nothing but the count, so the line names the text chosen.
    StatusTexts texts;
    texts.matrixJustNow = QStringLiteral("now");
    texts.matrixMinutesAgo = QStringLiteral("%1 min");
    texts.matrixHoursAgo = QStringLiteral("%1 h");
    const auto now = std::chrono::steady_clock::now();
    ProgramStatus status;
    status.mode = ColorModeKind::Automatic;
    struct Case {
        std::chrono::milliseconds age;
        const char* lastLine;
        std::chrono::milliseconds changesIn;
    };
    for (const Case& c : {Case{59999ms, "now", 1ms}, Case{60s, "1 min", 60s}, Case{60001ms, "1 min", 59999ms},
                          Case{119999ms, "1 min", 1ms}, Case{120s, "2 min", 60s}, Case{59min + 59999ms, "59 min", 1ms},
                          Case{60min, "1 h", 60s}}) {
        SCOPED_TRACE(c.age.count());
        status.matrixSentAt = now - c.age;
        EXPECT_EQ(TrayToolTipText(status, texts, now).split(u'\n').back(), QString::fromLatin1(c.lastLine));
        EXPECT_EQ(TrayToolTipChangesIn(status, now), c.changesIn);
    }
}

// Reading and send time stay unset for the caller to fill in. The texts are read as Latin-1, so
// other scripts do not fit here.
KeptDisplayStatus Kept(const char* name, const char* serial, bool present) {
    KeptDisplayStatus display;
    display.identity.name = QString::fromLatin1(name);
    display.identity.serialNumber = QString::fromLatin1(serial);
    display.present = present;
    return display;
}

// With two entries in `displays`, each gets its own block of lines, and the serial number in
// brackets tells two displays of the same name apart.
TEST(TrayToolTipText, NamesEachKeptDisplayWhenThereAreSeveral) {
    const StatusTexts texts;
    const auto now = std::chrono::steady_clock::now();
    ProgramStatus status;
    status.mode = ColorModeKind::Automatic;
    status.displayName = QStringLiteral("Velk VX27");
    status.displays = {Kept("Velk VX27", "SN0001", true), Kept("Velk VX27", "SN0002", false)};
    status.displays[0].reading = SensorReading{1436, 1249, 677, 254};
    // At exactly 2 min the next change is 60 s away; the other display's 10 s leave 50 s, and the
    // smaller value counts.
    status.displays[0].matrixSentAt = now - 2min;
    status.displays[1].matrixSentAt = now - 10s;
    EXPECT_EQ(TrayToolTipText(status, texts, now),
              "Lumen Tone Keeper\nAutomatic\n"
              "Display: Velk VX27 (SN0001)\nLight (R G B W): 1436 1249 677 254\nColor sent 2 min ago\n"
              "Display: Velk VX27 (SN0002)\nThe display does not answer\nLight: no complete reading yet\n"
              "Color sent less than a minute ago");
    EXPECT_EQ(TrayToolTipChangesIn(status, now), 50s) << "the sooner of the two ages";
    // Without the automatic mode the light and color lines go, although the readings and times are
    // still set; the line on the missing answer stays.
    status.mode = ColorModeKind::Disabled;
    EXPECT_EQ(TrayToolTipText(status, texts, now),
              "Lumen Tone Keeper\nDisabled\nDisplay: Velk VX27 (SN0001)\nDisplay: Velk VX27 (SN0002)\n"
              "The display does not answer");
}

// Adds to the form fixture a known display name and a sink that records notices instead of showing
// them. Tests call `StartForm` themselves, so they can still write settings or alter the fake
// display before it.
class StatusDisplayTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        bus.displays[0].name = "Velk VX27";
        // The sink is shared by the whole process and this one holds `this`, so it must not
        // outlive the fixture.
        DisplayNotices::ShowNotice = [this](const QString& title, const QString& text) {
            notices.push_back(title + u'|' + text);
        };
    }
    void TearDown() override {
        // The base is torn down while the recording sink is still in place; the former sink comes
        // back after that.
        FormTest::TearDown();
        DisplayNotices::ShowNotice = saved;
    }
    // Finds the entry by its shown text, not by a fixed index, and calls the change handler
    // itself. A failed assertion here leaves this helper but not the test that called it.
    void ChooseLanguage(const char* language) {
        const int index = Panel().LanguageComboBox->findText(QString::fromUtf8(language));
        ASSERT_GE(index, 0) << language;
        Panel().LanguageComboBox->SetItemIndex(index);
        Panel().LanguageComboBoxChange(Panel().LanguageComboBox);
    }
    QString ToolTip() const { return form->LumenToneKeeperCTrayIcon->toolTip(); }

    // Initialised when the fixture is constructed, thus before `SetUp` replaces the sink.
    DisplayNotices::Sink saved = DisplayNotices::ShowNotice;
    // Each entry is title and text joined by "|", in the order of arrival.
    QStringList notices;
};

// The tooltip is read straight after each handler, so it must be up to date by the time the
// handler returns.
TEST_F(StatusDisplayTest, TooltipFollowsTheLanguageAndTheMenusChoices) {
    StartForm();
    EXPECT_EQ(ToolTip(), "Lumen Tone Keeper\nDisabled\nDisplay: Velk VX27");
    ChooseLanguage("繁體中文");
    EXPECT_EQ(ToolTip(), QString::fromUtf8("Lumen Tone Keeper\n停用\n顯示器：Velk VX27"));
    form->Lux350D65MenuItemClick(form->Lux350D65MenuItem);
    EXPECT_EQ(ToolTip(), QString::fromUtf8("Lumen Tone Keeper\n手動：350Lux / D65\n顯示器：Velk VX27"));
    ChooseLanguage("English");
    form->Lux64AMenuItemClick(form->Lux64AMenuItem);
    EXPECT_EQ(ToolTip(), "Lumen Tone Keeper\nManual: 64Lux / A\nDisplay: Velk VX27");
}

TEST_F(StatusDisplayTest, OneNoticeForEachChangeOfTheDisplaysAnswerInTheInterfacesLanguage) {
    // The stored 2 is the disabled mode, as the tooltip at the end shows; the display is probed in
    // it all the same.
    WriteSettings("[CurrentUserSettings]\nColorMode=2\n");
    StartForm();
    // Runs the start-up step by hand instead of waiting for its timer.
    Panel().AutoChangeColorStartTimerTimer(nullptr);
    ChooseLanguage("日本語");
    // Probes of the display, counted to let the state last a while.
    const auto probesPass = [&](int probes) {
        // Counts from the moment of the call, so probes made earlier do not shorten the wait.
        const int queries = bus.SensorQueries();
        return WaitUntil([&] { return bus.SensorQueries() >= queries + probes; });
    };
    // Once the keepers run, the fake display is altered through `bus.Change`, not directly as in
    // the set-up.
    bus.Change([&] { bus.displays[0].answers = false; });
    ASSERT_TRUE(WaitUntil([&] { return !notices.isEmpty(); }));
    ASSERT_TRUE(probesPass(3));  // the state lasts: nothing new to tell
    // Counted after three more probes, so a notice repeated with every probe would be caught.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0],
              QString::fromUtf8("Lumen Tone Keeper|ディスプレイが応答しなくなりました。色はそのまま保たれます。"));
    EXPECT_TRUE(ToolTip().contains(Panel().CurrentStatusTexts().notAnswering)) << ToolTip().toStdString();

    // Switched between the two changes: the second notice must use the language chosen by then,
    // not the one the form started with.
    ChooseLanguage("English");
    bus.Change([&] { bus.displays[0].answers = true; });
    // Waits for at least two, then checks for exactly two after more probes, so a surplus notice
    // fails the test.
    ASSERT_TRUE(WaitUntil([&] { return notices.size() >= 2; }));
    ASSERT_TRUE(probesPass(3));
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1], "Lumen Tone Keeper|The display answers again.");
    EXPECT_EQ(ToolTip(), "Lumen Tone Keeper\nDisabled\nDisplay: Velk VX27");
}

// A sensor that never answers its blue channel: the tooltip tells of the
// fault, no notice comes, the display stays present; nor does the "Exit"
// the user then picks while the automatic mode reads on raise one.
TEST_F(StatusDisplayTest, ASensorFaultAndTheExitRaiseNoNotice) {
    WriteSettings("[CurrentUserSettings]\nColorMode=0\n");
    // Set before the form starts, so no complete reading can come first.
    bus.displays[0].silentChannel = 2;
    StartForm();
    // Attached before the start-up step, so a change of presence during it is recorded too.
    QSignalSpy presence(&Panel(), &TLumenToneKeeperFrame::DisplayPresenceChanged);
    Panel().AutoChangeColorStartTimerTimer(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Panel().SensorFault(); }));
    // Six more reads after the fault was told show that it does not stop the automatic mode.
    const int reads = bus.SensorReads();
    ASSERT_TRUE(WaitUntil([&] { return bus.SensorReads() >= reads + 6; }));  // the readings go on
    // Kept now, so the checks below do not depend on what the exit does to the tooltip.
    const QString toolTipBeforeExit = ToolTip();
    form->CloseMenuItemClick(form->CloseMenuItem);

    EXPECT_TRUE(toolTipBeforeExit.contains("Light sensor fault: its readings are incomplete"))
        << toolTipBeforeExit.toStdString();
    EXPECT_FALSE(toolTipBeforeExit.contains("The display does not answer"));
    // Delivers what is still queued for this thread, so a late notice would be in the list before
    // it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_TRUE(presence.isEmpty());
    EXPECT_TRUE(Panel().DisplayPresent());
}

// Emits the keepers' signals by hand, so the wording is tested without waiting for real changes.
// With two displays kept the notices carry the name, where a single one gives just "The display
// answers again."
TEST_F(StatusDisplayTest, WithSeveralDisplaysKeptEachNoticeNamesItsDisplay) {
    StartForm();
    FakeDisplay second;
    second.name = "Velk VX24";
    // The identity is made from EDID bytes, as for a display that was found; the copy needs them
    // to fit into the record.
    const std::vector<uint8_t> edid = FakeDisplayBus::EdidOf(second);
    TEDID record(DDCHELPER_EDID_SIZE);
    std::copy(edid.begin(), edid.end(), record.data);
    // Kept, but in no mode yet: nothing reaches the fake library from its thread.
    const KeptDisplayIdentity first = Panel().KeptDisplays().at(0).identity;
    // The order of this list gives the index that the signals below use: 0 for the first display,
    // 1 for the second.
    Panel().Keepers().Update({first, IdentityOfDisplay(record, 555)}, 0);
    ASSERT_EQ(Panel().KeptDisplays().size(), 2u);

    DisplayKeepers& keepers = Panel().Keepers();
    emit keepers.PresenceChanged(0, QStringLiteral("Velk VX27"), false);
    emit keepers.PresenceChanged(1, QStringLiteral("Velk VX24"), false);
    emit keepers.DisplayLeft(QStringLiteral("Velk VX24"));
    // Affects the last notice alone; the three already recorded stay in English.
    ChooseLanguage("简体中文");
    emit keepers.PresenceChanged(1, QStringLiteral("Velk VX24"), true);
    // Compares the whole list, so a missing, additional or misplaced notice fails as well as a
    // wrong text.
    EXPECT_EQ(notices, QStringList({"Lumen Tone Keeper|Velk VX27 stopped answering. Its color stays as it was.",
                                    "Lumen Tone Keeper|Velk VX24 stopped answering. Its color stays as it was.",
                                    "Lumen Tone Keeper|Velk VX24 was unplugged and is no longer kept.",
                                    QString::fromUtf8("Lumen Tone Keeper|Velk VX24 已恢复响应。")}));
}

}  // namespace
