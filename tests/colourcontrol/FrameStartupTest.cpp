// Start-up of the control panel: display selection, identity, settings
// folder, version stamp, readings, and the display check.
#include <unistd.h>

#include <QFileInfo>
#include <functional>

#include "FrameTestFixture.h"
#include "IniFile.h"

namespace {

using StartupTest = FrameTest;

TEST_F(StartupTest, NoDisplayShowsTheZeroEdidAndTheCheckFails) {
    bus.displays.clear();
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(MonitorTable.count, 0);
    EXPECT_EQ(MonitorTable.selected, -1);
    EXPECT_EQ(panel.ManufactureLabeledEdit->Text(), "@@@");
    EXPECT_EQ(panel.ProductCodeLabeledEdit->Text(), "0000");
    EXPECT_EQ(panel.MonitorNameLabeledEdit->Text(), "");
    EXPECT_EQ(panel.SerialNumberLabeledEdit->Text(), "00000000");

    EXPECT_EQ(panel.CheckIfMonitorIsValid(), 0);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].first, DialogKind::Information);
    EXPECT_EQ(dialogs[0].second, "Failed to find any of the supported Velk displays.");
    EXPECT_TRUE(panel.KeptDisplays().empty());
    EXPECT_EQ(bus.MatrixCount(), 0u);
}

TEST_F(StartupTest, SelectsTheFirstVelkDisplayAndShowsItsIdentity) {
    FakeDisplay other{"DEL", 0x1234, "DELL U2720Q", "ABC123", {}};
    FakeDisplay velk{"VLK", 0x27AB, "Velk LTK27", "VLK0042", {}};
    struct Case {
        std::vector<FakeDisplay> displays;
        int selected;
        FakeDisplay shown;
    };
    const Case cases[] = {
        {{other, velk}, 1, velk}, {{other, other}, -1, other},  // none of the maker: the last one examined is shown
    };
    for (const Case& c : cases) {
        bus.displays = c.displays;
        TLumenToneKeeperFrame& panel = Start();
        EXPECT_EQ(MonitorTable.count, 2);
        EXPECT_EQ(MonitorTable.selected, c.selected);
        EXPECT_EQ(panel.ManufactureLabeledEdit->Text().toStdString(), c.shown.manufacturer);
        EXPECT_EQ(panel.ProductCodeLabeledEdit->Text(), QString::asprintf("%04X", c.shown.productCode));
        EXPECT_EQ(panel.MonitorNameLabeledEdit->Text().toStdString(), c.shown.name);
        EXPECT_EQ(panel.SerialNumberLabeledEdit->Text().toStdString(), c.shown.serial);
        EXPECT_EQ(panel.CheckIfMonitorIsValid(), c.selected >= 0 ? 1 : 0);
        frame.reset();
    }
}

TEST_F(StartupTest, FirstStartCreatesTheFolderAndSendsNothing) {
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_TRUE(QDir(SettingsFolder()).exists());
    const QByteArray settings = ReadSettings();
    EXPECT_FALSE(settings.contains("VersionInfo"));
    EXPECT_TRUE(settings.contains("AutoStartEnabled=1"));

    EXPECT_EQ(panel.ColorMode.Stored(), 2);
    EXPECT_EQ(panel.AmbientReading.red, 1);
    EXPECT_EQ(panel.AmbientReading.green, 1);
    EXPECT_EQ(panel.AmbientReading.blue, 1);
    EXPECT_EQ(panel.AmbientReading.white, 0);
    EXPECT_FALSE(panel.AutoChangeColorStartTimer->Enabled());
    // The display is kept, in no mode until the main window's start-up step:
    // its keeper runs and sends nothing but the brightness the fence asks for.
    ASSERT_EQ(panel.KeptDisplays().size(), 1u);
    EXPECT_FALSE(panel.Keepers().Mode().has_value());
    ASSERT_TRUE(Settle(90));
    EXPECT_EQ(bus.SensorReads(), 0);
    EXPECT_EQ(bus.MatrixCount(), 0u);
    EXPECT_EQ(bus.VcpWrites(), (std::vector<std::vector<uint8_t>>{{0x03, 0x10, 0x00, 90}}));
}

TEST_F(StartupTest, AnOtherVersionStampIsReplaced) {
    WriteSettings("[CurrentUserSettings]\nVersionInfo=1\nColorMode=81\n");
    Start();
    const QByteArray settings = ReadSettings();
    EXPECT_TRUE(settings.contains("VersionInfo=20140915"));
    EXPECT_TRUE(settings.contains("ColorMode=81"));
}

// A settings place that cannot be written must not keep the display from
// being kept: the start goes on with what could be read and says once, in
// the start-up step, that choices cannot be saved.
TEST_F(StartupTest, SettingsThatCannotBeWrittenAtStartAreToldOnceInTheStartUpStep) {
    const QByteArray stored = QString("[CurrentUserSettings]\nVersionInfo=1\nColorMode=81\nAutoStartEnabled=1\n"
                                      "[CurrentLanguageSettings]\nCurrentLanguage=日本語\n")
                                  .toUtf8();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int colorMode;  // in force after the start
        bool japanese;  // the stored language could be read
    };
    const QString english = "Your choices cannot be saved: %1. Lumen Tone Keeper goes on with the settings it could "
                            "read; what you choose now holds until it ends.";
    const QString japanese = QString("選択内容を保存できません: %1。Lumen Tone Keeper "
                                     "は読み込めた設定で動作を続けます。今行った選択は終了するまで有効です。");
    const Case cases[] = {
        {"a file where the folder belongs",
         [&] {
             QDir().mkpath(home + "/.config");
             WriteFile(SettingsFolder(), "not a folder");
         },
         2, false},
        {"a folder where the file belongs", [&] { QDir().mkpath(SettingsPath()); }, 2, false},
        // A valid file that cannot be replaced: a link to a file that is not
        // the user's own (for root: outside its home folder).
        {"a valid file behind a link that is not followed",
         [&] {
             WriteFile(root.filePath("elsewhere.ini"), stored);
             QDir().mkpath(SettingsFolder());
             QFile::link(root.filePath("elsewhere.ini"), SettingsPath());
         },
         81, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.japanese && geteuid() != 0) continue;  // an ordinary user owns the link's target
        QDir(home).removeRecursively();
        dialogs.clear();
        c.arrange();
        const QByteArray before = ReadFile(root.filePath("elsewhere.ini"));

        TLumenToneKeeperFrame& panel = Start();
        EXPECT_TRUE(dialogs.empty()) << "a box before the event loop runs";
        EXPECT_EQ(panel.ColorMode.Stored(), c.colorMode);
        EXPECT_TRUE(panel.AutoStartChecked);
        EXPECT_TRUE(QFileInfo::exists(AutoStartPath())) << "start at login is still kept";
        EXPECT_TRUE(panel.SettingsNotSaved().startsWith("Unable to write to " + SettingsPath() + " ("))
            << panel.SettingsNotSaved().toStdString();

        for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
        EXPECT_TRUE(dialogs.empty()) << "a box before the start-up step";
        panel.ShowStartUpNotices();  // the main window's start-up step
        panel.ShowStartUpNotices();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].first, DialogKind::Notice);
        EXPECT_EQ(dialogs[0].second, (c.japanese ? japanese : english).arg(panel.SettingsNotSaved()));
        EXPECT_EQ(ReadFile(root.filePath("elsewhere.ini")), before);
        frame.reset();
    }
}

// With no i2c-dev node at all, or none this user may open, the box goes on
// to say why and what to do, in the interface's language; with a node that
// opens it says only that no Velk display was found.
TEST_F(StartupTest, WithoutDisplayAccessTheDisplayCheckSaysWhyAndWhatToDo) {
    const IniFile texts(programFolder + "Language.ini");
    // A folder in a node's place opens for no one, root included.
    enum class Node { None, Closed, Opens };
    struct Case {
        const char* what;
        const char* language;
        Node node;
        const char* key;  // nullptr: no hint
    };
    const Case cases[] = {
        {"no node", "English", Node::None, "DisplayAccess.NoDevices"},
        {"no node that opens", "English", Node::Closed, "DisplayAccess.NotPermitted"},
        {"no node, in Japanese", "日本語", Node::None, "DisplayAccess.NoDevices"},
        {"no node that opens, in Traditional Chinese", "繁體中文", Node::Closed, "DisplayAccess.NotPermitted"},
        {"a node that opens", "English", Node::Opens, nullptr},
    };
    bus.displays = {FakeDisplay{"DEL", 0x1234, "DELL U2720Q", "X1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString language = QString::fromUtf8(c.language);
        ASSERT_TRUE(QDir(deviceFolder).removeRecursively() && QDir().mkpath(deviceFolder));
        if (c.node == Node::Closed) {
            ASSERT_TRUE(QDir().mkpath(deviceFolder + "/i2c-4"));
        }
        if (c.node == Node::Opens) WriteFile(deviceFolder + "/i2c-4", {});
        WriteSettings(("[CurrentLanguageSettings]\nCurrentLanguage=" + language + "\n").toUtf8());
        dialogs.clear();
        TLumenToneKeeperFrame& panel = Start();
        EXPECT_EQ(panel.CheckIfMonitorIsValid(), 0);
        ASSERT_EQ(dialogs.size(), 1u);
        QString expected = texts.ReadString(language, "Message01", {});
        if (c.key) {
            const QString hint = texts.ReadString(language, c.key, {});
            ASSERT_FALSE(hint.isEmpty());
            expected += "\n\n" + hint;
        }
        EXPECT_EQ(dialogs[0].second, expected);
        frame.reset();
    }
}

TEST_F(StartupTest, TheDisplayCheckShowsTheLanguagesMessage) {
    bus.displays.clear();
    WriteSettings(QString("[CurrentLanguageSettings]\nCurrentLanguage=日本語\n").toUtf8());
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(panel.CheckIfMonitorIsValid(), 0);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].second, QString("サポートされている Velk ディスプレイが見つかりません。"));
}

TEST_F(StartupTest, PanelCarriesTheDesignedControls) {
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(panel.size(), QSize(695, 417));
    EXPECT_EQ(panel.ColorChangeRadioGroup->objectName(), "ColorChangeRadioGroup");
    EXPECT_EQ(panel.AutoChangeColorStartTimer->Interval(), 200);
    EXPECT_EQ(panel.SplitterPanel->geometry(), QRect(0, 41, 695, 3));
    EXPECT_EQ(panel.BrightnessTrackBar->maximum(), 255);
    EXPECT_FALSE(panel.BrightnessTrackBar->isVisibleTo(&panel));
    EXPECT_FALSE(panel.HelpButton->isVisibleTo(&panel));
    EXPECT_FALSE(panel.CheckForUpdateButton->isVisibleTo(&panel));
    EXPECT_FALSE(panel.InformationMemo->isVisibleTo(&panel));
    EXPECT_EQ(panel.GivenRLabeledEdit->Text(), "1436");
    EXPECT_EQ(panel.GivenWLabeledEdit->Text(), "200");
    EXPECT_EQ(panel.DebounceThresholdLabeledEdit->EditLabel()->text(), "Debounce (%)");
    EXPECT_EQ(panel.Lux64ComboBox->Item(1), "64Lux / D50");
    EXPECT_TRUE(panel.ManufactureLabeledEdit->Edit()->isReadOnly());
    // Every component is named and listed once, in creation order.
    QStringList names;
    for (int i = 0; i < panel.Components.ComponentCount(); ++i) names << panel.Components.Components(i)->objectName();
    EXPECT_EQ(names.first(), "LumenToneKeeperPageControl");
    EXPECT_EQ(names.last(), "AutoChangeColorStartTimer");
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_TRUE(names.contains("LowBoundLuminanceLabeledEdit"));
}

}  // namespace
