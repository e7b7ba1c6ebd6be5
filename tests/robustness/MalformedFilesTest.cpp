// The control panel started on malformed UserSettings.ini and Language.ini
// files (tests/robustness/fixtures): binary garbage, invalid UTF-8, lines of
// 100 000 characters, 10 000 sections, duplicate keys, a help document name
// that leads out of the Help folder. Each starts with the defaults or the
// first usable value, and what the panel writes leaves every other line of
// the file as it was.
#include <QDir>

#include "FrameTestFixture.h"
#include "HelpDocument.h"
#include "UserSettings.h"

namespace {

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(LTK_SOURCE_DIR "/tests/robustness/fixtures/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The file's lines without those that hold one of the keys the panel writes
// (or the section it may add), so the rest can be compared before and after.
QList<QByteArray> LinesOtherThan(const QByteArray& text, const QList<QByteArray>& written) {
    QList<QByteArray> kept;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray name = line.left(line.indexOf('=')).trimmed().toLower();
        if (line.trimmed().toLower() == "[currentusersettings]") continue;
        if (std::any_of(written.begin(), written.end(), [&](const QByteArray& k) { return name == k.toLower(); }))
            continue;
        kept << line;
    }
    while (!kept.isEmpty() && kept.last().isEmpty()) kept.removeLast();
    return kept;
}

struct SettingsCase {
    const char* fixture;
    int colorMode;  // as read at start
    int radioIndex;
    bool autoStart;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.fixture; }

class MalformedSettingsTest : public FrameTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(MalformedSettingsTest, StartsWithUsableValuesAndKeepsTheRestOfTheFile) {
    const SettingsCase& c = GetParam();
    const QByteArray original = Fixture(c.fixture);
    WriteSettings(original);
    TLumenToneKeeperFrame& panel = Start();

    EXPECT_EQ(panel.ColorMode.Stored(), c.colorMode);
    EXPECT_EQ(panel.ColorChangeRadioGroup->ItemIndex(), c.radioIndex);
    EXPECT_EQ(panel.AutoStartCheckBox->Checked(), c.autoStart);
    EXPECT_EQ(panel.LanguageComboBox->ItemIndex(), 0);  // English, or an unlisted name: the first item
    EXPECT_EQ(panel.GetRGBGainButton->Caption(), "Get");
    const QList<QByteArray> startWrites{"AutoStartEnabled", "VersionInfo"};
    EXPECT_EQ(LinesOtherThan(ReadSettings(), startWrites), LinesOtherThan(original, startWrites));
    EXPECT_TRUE(dialogs.empty());

    // A choice the user makes afterwards is stored and reads back, and still
    // touches nothing else.
    panel.ColorChangeRadioGroup->SetItemIndex(c.radioIndex == 1 ? 2 : 1);  // runs its click handler
    const int chosen = panel.ColorChangeRadioGroup->ItemIndex();
    EXPECT_EQ(UserSettings::ReadColorMode(*panel.UserSettingsIniFile), (c.colorMode & 0xFFF0) + chosen);
    const QList<QByteArray> allWrites{"AutoStartEnabled", "VersionInfo", "ColorMode"};
    EXPECT_EQ(LinesOtherThan(ReadSettings(), allWrites), LinesOtherThan(original, allWrites));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MalformedSettingsTest,
                         ::testing::Values(SettingsCase{"settings-binary-garbage.ini", 2, 2, true},
                                           // undecodable numbers give the defaults
                                           SettingsCase{"settings-invalid-utf8.ini", 2, 2, true},
                                           // a 100 000-digit number is cut to 2047 and reads as none
                                           SettingsCase{"settings-long-lines.ini", 2, 2, false},
                                           SettingsCase{"settings-10000-sections.ini", 81, 1, false},
                                           // the first of duplicate keys and sections counts
                                           SettingsCase{"settings-duplicate-keys.ini", 160, 0, false}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.fixture).section('.', 0, 0);
                             return name.remove('-').toStdString();
                         });

class MalformedLanguageTest : public FrameTest {
protected:
    TLumenToneKeeperFrame& StartOn(const char* fixture) {
        WriteSettings("[CurrentUserSettings]\nColorMode=2\nAutoStartEnabled=0\n");
        WriteLanguageFile(Fixture(fixture));
        return Start();
    }

    // What the rest of the program relies on after any localisation.
    static void ExpectSound(const TLumenToneKeeperFrame& panel) {
        for (const TMemo* memo :
             {panel.ColorModeMemo, panel.AboutLumenToneKeeperMemo, panel.ResultSettingMemo, panel.InformationMemo})
            EXPECT_EQ(memo->LineCount(), 1) << memo->objectName().toStdString();
        for (int i = 0; i < panel.ColorChangeRadioGroup->ItemCount(); ++i)
            EXPECT_LE(panel.ColorChangeRadioGroup->Item(i).size(), IniFile::MaxValueLength);
    }

    void Pick(TLumenToneKeeperFrame& panel, int item) {
        panel.LanguageComboBox->SetItemIndex(item);
        panel.LanguageComboBoxChange(panel.LanguageComboBox);
    }
};

TEST_F(MalformedLanguageTest, BinaryGarbageLeavesTheDesignTexts) {
    TLumenToneKeeperFrame& panel = StartOn("language-binary-garbage.ini");
    ExpectSound(panel);
    EXPECT_EQ(panel.LanguageComboBox->count(), 0);
    EXPECT_EQ(panel.GetRGBGainButton->Caption(), "Get");
    EXPECT_EQ(panel.ColorChangeRadioGroup->Item(0), "Auto-change Color");
    EXPECT_EQ(MessageTable[1], "Failed to find any of the supported Velk displays.");
    EXPECT_EQ(CurrentHelpFileName, "Lumen_Tone_Keeper_UG-en.pdf");
}

TEST_F(MalformedLanguageTest, InvalidUtf8IsShownReplacedAndAPickedNameStoresAsShown) {
    TLumenToneKeeperFrame& panel = StartOn("language-invalid-utf8.ini");
    ExpectSound(panel);
    ASSERT_EQ(panel.LanguageComboBox->count(), 2);
    EXPECT_EQ(panel.GetRGBGainButton->Caption(), QString("G") + QChar::ReplacementCharacter + "(t");
    Pick(panel, 1);
    ExpectSound(panel);
    // Stored as valid UTF-8 that reads back as the name shown.
    const QString shown = panel.LanguageComboBox->Item(1);
    EXPECT_EQ(UserSettings::ReadCurrentLanguage(*panel.UserSettingsIniFile), shown);
    EXPECT_TRUE(QString::fromUtf8(ReadSettings()).toUtf8() == ReadSettings());
}

TEST_F(MalformedLanguageTest, LongLinesAreCutToTheValueLength) {
    TLumenToneKeeperFrame& panel = StartOn("language-long-lines.ini");
    ExpectSound(panel);
    EXPECT_EQ(panel.GetRGBGainButton->Caption(), QString(IniFile::MaxValueLength, u'G'));
    EXPECT_EQ(panel.ColorModeMemo->Line(0), QString(IniFile::MaxValueLength, QChar(0x8272)));
    EXPECT_EQ(panel.ColorModeMemo->font().pointSize(), 8);  // an unreadable size gives the default
}

TEST_F(MalformedLanguageTest, TenThousandSectionsStillFindTheLanguages) {
    TLumenToneKeeperFrame& panel = StartOn("language-10000-sections.ini");
    ExpectSound(panel);
    ASSERT_EQ(panel.LanguageComboBox->count(), 1);
    EXPECT_EQ(panel.GetRGBGainButton->Caption(), "Fetch");
}

TEST_F(MalformedLanguageTest, TheFirstOfDuplicateKeysCounts) {
    TLumenToneKeeperFrame& panel = StartOn("language-duplicate-keys.ini");
    ExpectSound(panel);
    ASSERT_EQ(panel.LanguageComboBox->count(), 2);
    EXPECT_EQ(panel.LanguageComboBox->Item(0), "English");
    EXPECT_EQ(panel.GetRGBGainButton->Caption(), "First");
    EXPECT_EQ(MessageTable[4], "Quit");  // from the second section of the same name
}

TEST_F(MalformedLanguageTest, AHelpNameOutsideTheHelpFolderOpensNothing) {
    TLumenToneKeeperFrame& panel = StartOn("language-help-outside.ini");
    EXPECT_EQ(CurrentHelpFileName, "../../../../etc/passwd");
    EXPECT_EQ(HelpDocumentPath(CurrentHelpFileName, QDir::currentPath()), std::nullopt);
    Pick(panel, 1);
    EXPECT_EQ(CurrentHelpFileName, "/etc/passwd");
    EXPECT_EQ(HelpDocumentPath(CurrentHelpFileName, QDir::currentPath()), std::nullopt);
    panel.HelpButtonClick(panel.HelpButton);  // opens nothing, reports nothing
    EXPECT_TRUE(dialogs.empty());
}

}  // namespace
