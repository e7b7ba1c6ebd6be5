#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "FormTestFixture.h"
#include "IniFile.h"

namespace {

// The names of every checked item of the tray menu, in menu order.
QStringList CheckedItems(const TLumenToneKeeperForm& form) {
    QStringList names;
    const QAction* items[] = {form.AutoChangeColorMenuItem,
                              form.ManualChangeColorMenuItem,
                              form.Lux1MenuItem,
                              form.Lux1AMenuItem,
                              form.Lux1D50MenuItem,
                              form.Lux1D65MenuItem,
                              form.Lux64MenuItem,
                              form.Lux64AMenuItem,
                              form.Lux64D50MenuItem,
                              form.Lux64D65MenuItem,
                              form.Lux350MenuItem,
                              form.Lux350AMenuItem,
                              form.Lux350D50MenuItem,
                              form.Lux350D65MenuItem,
                              form.DisableMenuItem,
                              form.HelpMenuItem,
                              form.CheckForUpdateMenuItem,
                              form.CloseMenuItem};
    for (const QAction* item : items)
        if (item->isChecked()) names += item->objectName();
    return names;
}

TEST_F(FormTest, CheckMarksFollowColorModeAtEachPopup) {
    StartForm();
    struct Step {
        int32_t colorMode;
        QStringList checked;
    };
    // In this order: the submenu keeps the marks of the last manual popup.
    const Step steps[] = {
        {0, {"AutoChangeColorMenuItem"}},
        {97, {"ManualChangeColorMenuItem", "Lux64MenuItem", "Lux64D50MenuItem"}},
        {98, {"Lux64MenuItem", "Lux64D50MenuItem", "DisableMenuItem"}},
        {7, {"Lux64MenuItem", "Lux64D50MenuItem"}},
        {49, {"ManualChangeColorMenuItem"}},
        {193, {"ManualChangeColorMenuItem", "Lux350MenuItem", "Lux350D65MenuItem"}},
        {16, {"AutoChangeColorMenuItem", "Lux350MenuItem", "Lux350D65MenuItem"}},
        {1, {"ManualChangeColorMenuItem", "Lux1MenuItem", "Lux1AMenuItem"}},
    };
    for (const Step& step : steps) {
        Panel().ColorMode = ColorModeValue::FromStored(step.colorMode);
        emit form->TrayIconPopupMenu->aboutToShow();
        EXPECT_EQ(CheckedItems(*form), step.checked) << "ColorMode " << step.colorMode;
    }
}

TEST_F(FormTest, ClicksChangeNoCheckMarkOnlyThePopupDoes) {
    WriteSettings("[CurrentUserSettings]\nColorMode=2\n");
    StartForm();
    emit form->TrayIconPopupMenu->aboutToShow();
    ASSERT_EQ(CheckedItems(*form), QStringList{"DisableMenuItem"});

    // Each command runs, and no mark moves until the next popup.
    form->HelpMenuItem->trigger();
    form->Lux64D50MenuItem->trigger();
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(Panel().ColorMode.Stored(), 97);
    EXPECT_EQ(CheckedItems(*form), QStringList{"DisableMenuItem"});

    emit form->TrayIconPopupMenu->aboutToShow();
    const QStringList manual = {"ManualChangeColorMenuItem", "Lux64MenuItem", "Lux64D50MenuItem"};
    ASSERT_EQ(CheckedItems(*form), manual);
    // A checked item clicked again keeps its mark; so do the submenu entries.
    form->Lux64D50MenuItem->trigger();
    form->Lux64MenuItem->trigger();
    form->ManualChangeColorMenuItem->trigger();
    form->HelpMenuItem->trigger();
    EXPECT_EQ(CheckedItems(*form), manual);

    form->DisableMenuItem->trigger();
    EXPECT_EQ(CheckedItems(*form), manual);
    emit form->TrayIconPopupMenu->aboutToShow();
    EXPECT_EQ(CheckedItems(*form), QStringList({"Lux64MenuItem", "Lux64D50MenuItem", "DisableMenuItem"}));
}

// The texts of the message boxes on the screen.
QStringList OpenBoxes() {
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) texts << box->text();
    return texts;
}

QMessageBox* BoxOpen(const QString& text) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible() && box->text() == text) return box;
    return nullptr;
}

TEST_F(FormTest, AFailedModeWriteLeavesTheChosenModeInForceAndSaysWhatWasNotSaved) {
    // Real boxes (offscreen): whether one waits for its answer, and whether
    // boxes stack, is what this is about.
    SetDialogHook({});
    using Matrix = FakeDisplayBus::Matrix;
    const Matrix neutral = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}};
    WriteSettings("[CurrentUserSettings]\nColorMode=97\n");
    StartForm();
    Panel().AutoChangeColorStartTimer->OnTimer(Panel().AutoChangeColorStartTimer);
    ASSERT_TRUE(WaitForMatrices(1));
    const Matrix manual = *LastMatrix();
    // What the start-up wrote is saved (off the interface thread) first.
    ASSERT_TRUE(Panel().UserSettingsIniFile->WaitForWrites());
    // A folder where the file belongs: every write fails, as in a folder
    // made read-only (and for root too).
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    ASSERT_TRUE(QDir().mkpath(SettingsPath()));

    form->DisableMenuItem->trigger();
    EXPECT_EQ(Panel().ColorMode.Stored(), 98);
    EXPECT_EQ(Panel().ColorChangeRadioGroup->ItemIndex(), 2);
    EXPECT_EQ(Panel().ColorModeMemoPageControl->ActivePageIndex(), 2);
    ASSERT_TRUE(Panel().AutoChangeColorStartTimer->Enabled());
    Panel().AutoChangeColorStartTimer->OnTimer(Panel().AutoChangeColorStartTimer);
    EXPECT_TRUE(WaitForMatrix(neutral));
    emit form->TrayIconPopupMenu->aboutToShow();
    EXPECT_TRUE(form->DisableMenuItem->isChecked());
    EXPECT_FALSE(form->ManualChangeColorMenuItem->isChecked());

    // The group's click ran twice for the one command: one box, which held
    // up nothing (the command has returned and the matrix went out).
    const QString notSaved = "The chosen color mode is applied, but it could not be saved for the next start. "
                             "Unable to write to " +
                             SettingsPath() + " (cannot write " + SettingsPath() + ": Is a directory)";
    ASSERT_EQ(OpenBoxes(), QStringList{notSaved});

    // A preset: applied at once, both of its stores fail, and the box that is
    // still open is the only one.
    form->Lux64D50MenuItem->trigger();
    EXPECT_EQ(Panel().ColorMode.Stored(), 97);
    EXPECT_TRUE(WaitForMatrix(manual));
    EXPECT_TRUE(Panel().Lux64CheckBox->Checked());
    EXPECT_EQ(OpenBoxes(), QStringList{notSaved});

    // Once the user has closed it, the next failure opens one again.
    BoxOpen(notSaved)->button(QMessageBox::Ok)->click();
    QTest::qWait(50);
    EXPECT_TRUE(OpenBoxes().isEmpty());
    form->DisableMenuItem->trigger();
    EXPECT_EQ(OpenBoxes(), QStringList{notSaved});
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(FormTest, MenuShowsTheItemsOfItsTableWithPanelCaptions) {
    StartForm();
    QStringList shown;
    for (QAction* item : form->TrayIconPopupMenu->actions())
        if (item->isVisible()) shown += item->isSeparator() ? QStringLiteral("-") : item->text();
    EXPECT_EQ(shown, QStringList({"Auto-change Color", "Manual-change Color", "Disable", "-", "Help", "Exit"}));
    EXPECT_FALSE(form->CheckForUpdateMenuItem->isVisible());
    EXPECT_FALSE(form->CheckForUpdateMenuItem->isEnabled());
    EXPECT_EQ(form->CheckForUpdateMenuItem->text(), "Check for updates");

    QStringList presets;
    for (QAction* lux : form->ManualChangeColorMenuItem->menu()->actions()) {
        presets += lux->text();
        for (QAction* item : lux->menu()->actions()) presets += item->text();
    }
    EXPECT_EQ(presets,
              QStringList({"1Lux", "A", "D50", "D65", "64Lux", "A", "D50", "D65", "350Lux", "A", "D50", "D65"}));
}

TEST_F(FormTest, LanguageReachesTheMenuAtItsNextPopupButNotThePresetItems) {
    StartForm();
    const int japanese = Panel().LanguageComboBox->findText(QStringLiteral("日本語"));
    ASSERT_GE(japanese, 0);
    Panel().LanguageComboBox->SetItemIndex(japanese);
    Panel().LanguageComboBoxChange(Panel().LanguageComboBox);
    EXPECT_EQ(form->AutoChangeColorMenuItem->text(), "Auto-change Color");  // not before the popup

    emit form->TrayIconPopupMenu->aboutToShow();
    EXPECT_EQ(form->AutoChangeColorMenuItem->text(), Panel().ColorChangeRadioGroup->Item(0));
    EXPECT_EQ(form->ManualChangeColorMenuItem->text(), Panel().ColorChangeRadioGroup->Item(1));
    EXPECT_EQ(form->DisableMenuItem->text(), Panel().ColorChangeRadioGroup->Item(2));
    EXPECT_EQ(form->HelpMenuItem->text(), Panel().HelpButton->Caption());
    EXPECT_EQ(form->CloseMenuItem->text(), MessageTable[4]);
    EXPECT_NE(form->CloseMenuItem->text(), "Exit");
    EXPECT_EQ(form->Lux350MenuItem->text(), "350Lux");
    EXPECT_EQ(form->Lux350D65MenuItem->text(), "D65");
}

TEST_F(FormTest, PresetChosenWhileDisabledAppliesAtOnceAndAgainAtTheStartTimer) {
    WriteSettings("[CurrentUserSettings]\nColorMode=98\n");
    StartForm();
    form->Lux350D65MenuItem->trigger();

    EXPECT_EQ(Panel().ColorChangeRadioGroup->ItemIndex(), 1);
    EXPECT_FALSE(Panel().Lux1CheckBox->Checked());
    EXPECT_FALSE(Panel().Lux64CheckBox->Checked());
    EXPECT_TRUE(Panel().Lux350CheckBox->Checked());
    EXPECT_EQ(Panel().Lux350ComboBox->Text(), "350Lux / D65");
    EXPECT_EQ(Panel().ColorMode.Stored(), 193);
    EXPECT_EQ(StoredColorMode(), "193");
    ASSERT_TRUE(WaitForMatrices(1));

    // Applied again on the timer's tick: the display holds that matrix
    // already, so nothing more is written.
    ASSERT_TRUE(Panel().AutoChangeColorStartTimer->Enabled());
    Panel().AutoChangeColorStartTimer->OnTimer(Panel().AutoChangeColorStartTimer);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bus.MatrixCount(), 1u);
}

TEST_F(FormTest, PresetItemsSelectTheirRowAndStoreTheirCode) {
    StartForm();
    struct Preset {
        QAction* item;
        TComboBox* list;
        int index;
        int32_t colorMode;
    };
    const Preset presets[] = {
        {form->Lux1AMenuItem, Panel().Lux1ComboBox, 0, 1},
        {form->Lux1D50MenuItem, Panel().Lux1ComboBox, 1, 17},
        {form->Lux1D65MenuItem, Panel().Lux1ComboBox, 2, 33},
        {form->Lux64AMenuItem, Panel().Lux64ComboBox, 0, 81},
        {form->Lux64D50MenuItem, Panel().Lux64ComboBox, 1, 97},
        {form->Lux64D65MenuItem, Panel().Lux64ComboBox, 2, 113},
        {form->Lux350AMenuItem, Panel().Lux350ComboBox, 0, 161},
        {form->Lux350D50MenuItem, Panel().Lux350ComboBox, 1, 177},
        {form->Lux350D65MenuItem, Panel().Lux350ComboBox, 2, 193},
    };
    for (const Preset& p : presets) {
        p.item->trigger();
        EXPECT_EQ(p.list->ItemIndex(), p.index) << p.item->objectName().toStdString();
        EXPECT_EQ(Panel().ColorMode.Stored(), p.colorMode) << p.item->objectName().toStdString();
        EXPECT_EQ(StoredColorMode(), QByteArray::number(p.colorMode)) << p.item->objectName().toStdString();
        emit form->TrayIconPopupMenu->aboutToShow();
        EXPECT_TRUE(p.item->isChecked()) << p.item->objectName().toStdString();
    }
}

TEST_F(FormTest, ModeItemsStoreTheModeAndStartItThroughTheTimer) {
    WriteSettings("[CurrentUserSettings]\nColorMode=97\n");
    StartForm();

    form->DisableMenuItem->trigger();
    EXPECT_EQ(Panel().ColorChangeRadioGroup->ItemIndex(), 2);
    EXPECT_EQ(StoredColorMode(), "98");
    EXPECT_FALSE(Panel().Keepers().Mode().has_value());  // the mode starts at the timer's tick
    EXPECT_TRUE(Panel().AutoChangeColorStartTimer->Enabled());
    Panel().AutoChangeColorStartTimer->OnTimer(Panel().AutoChangeColorStartTimer);
    ASSERT_TRUE(WaitForMatrices(1));
    EXPECT_EQ((*LastMatrix())[0][0], 1024);

    // Choosing the mode in force stores it again and enables the timer.
    QFile::remove(SettingsPath());
    form->DisableMenuItem->trigger();
    EXPECT_EQ(StoredColorMode(), "98");
    EXPECT_TRUE(Panel().AutoChangeColorStartTimer->Enabled());

    form->AutoChangeColorMenuItem->trigger();
    EXPECT_EQ(Panel().ColorChangeRadioGroup->ItemIndex(), 0);
    EXPECT_EQ(StoredColorMode(), "96");
}

TEST_F(FormTest, ExitDisablesInMemoryOnlyAndEndsTheProgram) {
    WriteSettings("[CurrentUserSettings]\nColorMode=96\n");
    StartForm();
    QTimer::singleShot(0, [this] { form->CloseMenuItem->trigger(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);  // the message loop returned
    EXPECT_EQ(Panel().ColorMode.Kind(), ColorModeKind::Disabled);
    EXPECT_EQ(StoredColorMode(), "96");  // the next start resumes the automatic mode
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(bus.MatrixCount(), 0u);
}

TEST_F(FormTest, HelpOpensTheGuideOfTheLanguageInForce) {
    StartForm();
    form->HelpMenuItem->trigger();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile(), QDir::current().absoluteFilePath("Help/Lumen_Tone_Keeper_UG-en.pdf"));

    const int japanese = Panel().LanguageComboBox->findText(QStringLiteral("日本語"));
    Panel().LanguageComboBox->SetItemIndex(japanese);
    Panel().LanguageComboBoxChange(Panel().LanguageComboBox);
    form->HelpMenuItem->trigger();
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[1].toLocalFile(), QDir::current().absoluteFilePath("Help/Lumen_Tone_Keeper_UG-ja.pdf"));
}

// Started from another folder (a terminal in $HOME, the link in bin/), Help
// finds the guide beside the program; the current directory's still comes
// first, and the guide of the language in force is the one looked for.
TEST_F(FormTest, HelpFindsTheGuideBesideTheProgramWhenTheCurrentDirectoryHasNone) {
    StartForm();
    const QString beside = programFolder + "Help/";
    QDir().mkpath(beside);
    for (const char* guide : {"Lumen_Tone_Keeper_UG-en.pdf", "Lumen_Tone_Keeper_UG-ja.pdf"})
        WriteFile(beside + guide, "%PDF-1.4\n");
    form->HelpMenuItem->trigger();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile(), startDirectory + "/Help/Lumen_Tone_Keeper_UG-en.pdf");

    ASSERT_TRUE(QDir().mkpath(home) && QDir::setCurrent(home));  // no Help folder here
    form->HelpMenuItem->trigger();
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[1].toLocalFile(), beside + "Lumen_Tone_Keeper_UG-en.pdf");

    Panel().LanguageComboBox->SetItemIndex(Panel().LanguageComboBox->findText(QStringLiteral("日本語")));
    Panel().LanguageComboBoxChange(Panel().LanguageComboBox);
    form->HelpMenuItem->trigger();
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(opened.urls[2].toLocalFile(), beside + "Lumen_Tone_Keeper_UG-ja.pdf");
    EXPECT_TRUE(dialogs.empty());
}

// When the guide cannot be shown, the box says why and where it looked, in
// the interface's language: no guide at that path, or no application for it.
TEST_F(FormTest, HelpSaysWhyTheGuideIsNotShownAndWhereItLookedInTheInterfaceLanguage) {
    StartForm();
    const IniFile texts(programFolder + "Language.ini");
    struct Case {
        const char* language;
        const char* guide;
    };
    for (const Case c :
         {Case{"English", "Lumen_Tone_Keeper_UG-en.pdf"}, Case{"日本語", "Lumen_Tone_Keeper_UG-ja.pdf"}}) {
        const QString language = QString::fromUtf8(c.language);
        SCOPED_TRACE(c.language);
        Panel().LanguageComboBox->SetItemIndex(Panel().LanguageComboBox->findText(language));
        Panel().LanguageComboBoxChange(Panel().LanguageComboBox);
        const QString guide = startDirectory + "/Help/" + c.guide;
        const QString missing = texts.ReadString(language, "Help.Missing", {});
        const QString noViewer = texts.ReadString(language, "Help.NoViewer", {});
        ASSERT_FALSE(missing.isEmpty());
        ASSERT_FALSE(noViewer.isEmpty());

        // Neither under this directory nor beside the program: both places named.
        ASSERT_TRUE(QFile::rename(guide, guide + ".away"));
        dialogs.clear();
        form->HelpMenuItem->trigger();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].second, missing.arg(guide + '\n' + programFolder + "Help/" + c.guide));
        EXPECT_TRUE(opened.urls.isEmpty()) << "a missing guide was handed to the desktop";

        // The guide is there, but nothing opens it.
        ASSERT_TRUE(QFile::rename(guide + ".away", guide));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        dialogs.clear();
        form->HelpMenuItem->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.empty(); }, 10000));
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].second, noViewer.arg(guide));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    }
}

// Only the mode, lux and preset items carry marks; Help, Exit and the update
// item are plain commands (a D-Bus menu host draws a box beside a check item).
TEST_F(FormTest, OnlyTheModeAndPresetItemsAreCheckItems) {
    StartForm();
    const QAction* commands[] = {form->HelpMenuItem, form->CheckForUpdateMenuItem, form->CloseMenuItem};
    for (const QAction* item : commands) EXPECT_FALSE(item->isCheckable()) << item->objectName().toStdString();
    const QAction* marked[] = {form->AutoChangeColorMenuItem, form->ManualChangeColorMenuItem, form->DisableMenuItem,
                               form->Lux64MenuItem,           form->Lux64D50MenuItem,          form->Lux350D65MenuItem};
    for (const QAction* item : marked) EXPECT_TRUE(item->isCheckable()) << item->objectName().toStdString();

    form->HelpMenuItem->trigger();
    EXPECT_FALSE(form->HelpMenuItem->isChecked());
}

}  // namespace
