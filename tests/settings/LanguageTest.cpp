// Language.ini: the language list, the lookup order, the defaults and the
// shipped file.
#include <QMessageBox>
#include <QPushButton>

#include "FrameTestFixture.h"
#include "IniFile.h"
#include "Localization.h"

namespace {

const char kLanguages[] = R"(
[SupportedLanguages]
LanguageComboBox.Items.0=English
LanguageComboBox.Items.1=Alpha
LanguageComboBox.Items.2=Beta
[English]
HelpButton.Caption=Help
Message01=English one
HelpFileName=en.pdf
AboutLumenToneKeeperMemo.Lines.0=About in English
[Alpha]
Font.Name=DejaVu Serif
Font.Size=11
SelectLanguageLabel.Caption=Alpha select
HelpButton.Caption=
TitleAboutLumenToneKeeperLabel.Caption=Alpha title
ColorChangeRadioGroup.Items.2=Alpha off
GivenRLabeledEdit.EditLabel.Caption=Alpha R
Lux1ComboBox.Items.0=not a localised list
LumenToneKeeperPageControl.Caption=not a localised control
Message03=Alpha three
HelpFileName=alpha.pdf
[Beta]
SelectLanguageLabel.Caption=Beta select
)";

class LanguageTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        WriteLanguageFile(kLanguages);
    }
    void Choose(TLumenToneKeeperFrame& panel, int index) {
        panel.LanguageComboBox->SetItemIndex(index);
        panel.LanguageComboBox->activated(index);
    }
};

TEST_F(LanguageTest, TheChosenLanguageThenEnglishThenTheCurrentText) {
    WriteSettings("[CurrentLanguageSettings]\nCurrentLanguage=Alpha\n");
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(panel.LanguageComboBox->ItemIndex(), 1);
    EXPECT_EQ(panel.SelectLanguageLabel->Caption(), "Alpha select");
    EXPECT_EQ(panel.HelpButton->Caption(), "");  // present but empty beats English
    EXPECT_EQ(panel.GivenRLabeledEdit->EditLabel()->text(), "Alpha R");
    EXPECT_EQ(panel.ColorChangeRadioGroup->Item(2), "Alpha off");
    EXPECT_EQ(panel.ColorChangeRadioGroup->Item(0), "Auto-change Color");  // design text kept
    EXPECT_EQ(panel.Lux1ComboBox->Item(0), "1Lux / A");
    EXPECT_EQ(panel.SelectLanguageLabel->font().family(), "DejaVu Serif");
    EXPECT_EQ(panel.ColorModeMemo->font().pointSize(), 11);
    EXPECT_EQ(panel.AboutLumenToneKeeperMemo->Lines(), QStringList{"About in English"});
    EXPECT_EQ(panel.ColorModeMemo->Lines(), QStringList{""});                          // design lines discarded
    EXPECT_EQ(MessageTable[1], "Failed to find any of the supported Velk displays.");  // messages: the language only
    EXPECT_EQ(MessageTable[3], "Alpha three");
    EXPECT_EQ(CurrentHelpFileName, "alpha.pdf");

    Choose(panel, 2);
    EXPECT_TRUE(ReadSettings().contains("CurrentLanguage=Beta"));
    EXPECT_EQ(panel.SelectLanguageLabel->Caption(), "Beta select");
    EXPECT_EQ(panel.TitleAboutLumenToneKeeperLabel->Caption(), "Alpha title");  // in neither: kept
    EXPECT_EQ(panel.HelpButton->Caption(), "Help");
    EXPECT_EQ(panel.SelectLanguageLabel->font().family(), "Tahoma");
    EXPECT_EQ(panel.ColorModeMemo->font().pointSize(), 8);
    EXPECT_EQ(MessageTable[3], "Alpha three");  // kept: English is not consulted
    EXPECT_EQ(CurrentHelpFileName, "en.pdf");
    EXPECT_EQ(panel.ColorChangeRadioGroup->ItemIndex(), 2);
}

TEST_F(LanguageTest, TheListEndsAtTheFirstEmptyEntry) {
    WriteLanguageFile(QString("[SupportedLanguages]\nLanguageComboBox.Items.0=English\n"
                              "LanguageComboBox.Items.1=\nLanguageComboBox.Items.2=日本語\n")
                          .toUtf8());
    TLumenToneKeeperFrame& panel = Start();
    ASSERT_EQ(panel.LanguageComboBox->ItemCount(), 1);
    EXPECT_EQ(panel.LanguageComboBox->Item(0), "English");
}

TEST_F(LanguageTest, AnUnlistedStoredLanguageShowsTheFirstItemAndEnglishTexts) {
    WriteSettings("[CurrentLanguageSettings]\nCurrentLanguage=Klingon\n");
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(panel.LanguageComboBox->ItemIndex(), 0);
    EXPECT_EQ(panel.AboutLumenToneKeeperMemo->Lines(), QStringList{"About in English"});
    EXPECT_EQ(panel.SelectLanguageLabel->font().family(), "Tahoma");
}

// The list is pick-only, as the preset lists are: typed text neither shows
// nor stores a language, and picking an item still does.
TEST_F(LanguageTest, TheLanguageListTakesNoTypedTextOnlyItsItems) {
    WriteSettings("[CurrentLanguageSettings]\nCurrentLanguage=Alpha\n");
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(panel.LanguageComboBox->Style(), TComboBoxStyle::csDropDownList);
    panel.LanguageComboBox->setFocus();
    QTest::keyClicks(panel.LanguageComboBox, "Klingon");
    EXPECT_TRUE(ReadSettings().contains("CurrentLanguage=Alpha\n")) << ReadSettings().constData();
    EXPECT_EQ(panel.CurrentLanguage(), "Alpha");
    EXPECT_EQ(panel.LanguageComboBox->Text(), "Alpha");

    Choose(panel, 2);
    EXPECT_TRUE(ReadSettings().contains("CurrentLanguage=Beta\n"));
    EXPECT_EQ(panel.SelectLanguageLabel->Caption(), "Beta select");
}

TEST_F(LanguageTest, WithoutALanguageFileTheDesignTextsStay) {
    UseLanguageFile({});
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(panel.LanguageComboBox->ItemCount(), 0);
    EXPECT_EQ(panel.LanguageComboBox->ItemIndex(), -1);
    EXPECT_EQ(panel.AutoStartCheckBox->Caption(), "Start Lumen Tone Keeper when I start Windows");
    EXPECT_EQ(panel.ColorModeTabSheet->Caption(), "Color Mode");
    EXPECT_EQ(panel.ColorModeMemo->Lines(), QStringList{""});
    EXPECT_EQ(panel.ColorModeMemo->font().pointSize(), 8);
    EXPECT_EQ(panel.HelpButton->font().family(), "Tahoma");
    EXPECT_EQ(MessageTable[4], "Exit");
    EXPECT_EQ(CurrentHelpFileName, "Lumen_Tone_Keeper_UG-en.pdf");
}

// The standard buttons' texts of a box created now.
QStringList BoxButtonTexts() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel | QMessageBox::Ok);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::Cancel)->text(),
            box.button(QMessageBox::Ok)->text()};
}

TEST_F(FrameTest, BoxButtonsSpeakTheChosenLanguageFromTheLanguageChangeOn) {
    const QStringList english = BoxButtonTexts();
    WriteSettings(QString("[CurrentLanguageSettings]\nCurrentLanguage=日本語\n").toUtf8());
    TLumenToneKeeperFrame& panel = Start();
    const QStringList japanese = BoxButtonTexts();
    EXPECT_EQ(japanese[1], QString("キャンセル"));
    EXPECT_NE(japanese[0], english[0]);  // "OK" stays "OK" in Japanese

    struct Step {
        const char* language;
        const char* cancel;
    };
    for (const Step& step : {Step{"简体中文", "取消"}, Step{"English", "&Cancel"}, Step{"繁體中文", "取消"}}) {
        const int index = panel.LanguageComboBox->findText(QString::fromUtf8(step.language));
        ASSERT_GE(index, 0) << step.language;
        panel.LanguageComboBox->SetItemIndex(index);
        panel.LanguageComboBox->activated(index);
        EXPECT_EQ(BoxButtonTexts()[1].remove(u'&'), QString::fromUtf8(step.cancel).remove(u'&')) << step.language;
    }
    // A language Qt has no texts for falls back to Qt's English ones.
    panel.UpdateInterfaceByLanguage(&panel, "Klingon");
    EXPECT_EQ(BoxButtonTexts(), english);
}

// Every shipped language names each text of the panel, the five messages,
// the help document and a font, and its automatic-mode description.
TEST(ShippedLanguageFileTest, EveryLanguageIsComplete) {
    const IniFile file(QString::fromUtf8(LTK_SOURCE_DIR) + "/resources/Language.ini");
    const QStringList languages = ReadSupportedLanguages(file, "LanguageComboBox");
    EXPECT_EQ(languages, (QStringList{"English", "繁體中文", "简体中文", "日本語"}));
    const QStringList captioned = {
        "ColorTempAmbientLightLabel", "SelectLanguageLabel",  "TitleAboutLumenToneKeeperLabel",
        "GetRGBGainButton",           "CheckForUpdateButton", "HelpButton",
        "ColorModeTabSheet",          "SystemTabSheet",       "AutoStartCheckBox"};
    const QStringList labelled = {"GivenRLabeledEdit",
                                  "GivenGLabeledEdit",
                                  "GivenBLabeledEdit",
                                  "GivenWLabeledEdit",
                                  "GivenLuminanceLabeledEdit",
                                  "ManufactureLabeledEdit",
                                  "ProductCodeLabeledEdit",
                                  "MonitorNameLabeledEdit",
                                  "SerialNumberLabeledEdit",
                                  "DigitalRLabeledEdit",
                                  "DigitalGLabeledEdit",
                                  "DigitalBLabeledEdit",
                                  "DebounceThresholdLabeledEdit",
                                  "DebounceTimesLabeledEdit",
                                  "LowBoundLuminanceLabeledEdit"};
    const QString missing = QStringLiteral("\x01missing");
    for (const QString& language : languages) {
        QStringList keys = {"Font.Name",
                            "HelpFileName",
                            "ColorModeMemo.Lines.0",
                            "AboutLumenToneKeeperMemo.Lines.0",
                            "ColorChangeRadioGroup.Items.0",
                            "ColorChangeRadioGroup.Items.1",
                            "ColorChangeRadioGroup.Items.2"};
        for (const QString& name : captioned) keys << name + ".Caption";
        for (const QString& name : labelled) keys << name + ".EditLabel.Caption";
        for (int n = 1; n <= 5; ++n) keys << QString::asprintf("Message%02d", n);
        for (const char* name :
             {"ColorChangeRadioGroup", "BrightnessTrackBar", "Lux1CheckBox", "Lux64CheckBox", "Lux350CheckBox",
              "Lux1ComboBox", "Lux64ComboBox", "Lux350ComboBox", "ColorModeMemo", "AboutLumenToneKeeperMemo"})
            keys << QStringLiteral("Accessible.") + name;
        keys << "Help.Missing"
             << "Help.NoViewer"
             << "About.Version"
             << "DisplayAccess.NoDevices"
             << "DisplayAccess.NotPermitted";
        for (const QString& key : keys) {
            const QString value = file.ReadString(language, key, missing);
            EXPECT_NE(value, missing) << language.toStdString() << " " << key.toStdString();
            EXPECT_FALSE(value.isEmpty()) << language.toStdString() << " " << key.toStdString();
        }
    }
    EXPECT_EQ(file.ReadString("English", "AutoStartCheckBox.Caption", {}), "Start Lumen Tone Keeper when I log in");
    // The interface says "Color"; our own English texts spell it so too.
    QFile english(QString::fromUtf8(LTK_SOURCE_DIR) + "/resources/Language.ini");
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const QString shipped = QString::fromUtf8(english.readAll());
    const QString englishSection =
        shipped.section(QStringLiteral("\n[English]\n"), 1).section(QStringLiteral("\n["), 0, 0);
    ASSERT_TRUE(englishSection.contains(QStringLiteral("Status.MatrixJustNow=")));
    EXPECT_FALSE(englishSection.contains(QStringLiteral("colour"), Qt::CaseInsensitive));
    EXPECT_EQ(file.ReadString("日本語", "HelpFileName", {}), "Lumen_Tone_Keeper_UG-ja.pdf");
    EXPECT_EQ(file.ReadString("繁體中文", "Font.Name", {}), "Noto Sans CJK TC");
}

}  // namespace

TEST_F(LanguageTest, EveryMessageComesFromTheLanguage) {
    WriteLanguageFile("[Alpha]\nMessage01=a1\nMessage02=a2\nMessage03=a3\nMessage04=a4\nMessage05=a5\n");
    LocalizeProgramTexts(IniFile(programFolder + "Language.ini"), "Alpha");
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(MessageTable[size_t(n)], QStringLiteral("a%1").arg(n)) << "Message0" << n;
}
