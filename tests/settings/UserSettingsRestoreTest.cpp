// UserSettings.ini: defaults, the restoration of the stored mode and preset,
// start at login, and the stored language.
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>

#include "FrameTestFixture.h"
#include "ProgramPaths.h"
#include "UserSettings.h"

namespace {

using UserSettingsTest = FrameTest;

// Each row pairs one stored line with what the panel must show for it. In hexadecimal 81 is 0x51
// and 160 is 0xA0: the low digit goes with the radio button, the rest with the lux row and its
// list entry. A listIndex of -1 means that a row is ticked but no entry of its list is selected.
struct RestoreCase {
    const char* stored;  // the ColorMode line, or nullptr for none
    int colorMode;
    int radioIndex;
    int tickedRow;  // 0 = 1 lux, 1 = 64 lux, 2 = 350 lux
    int listIndex;
};

TEST_F(UserSettingsTest, StoredColorModeIsShownWithoutApplyingIt) {
    // A hexadecimal value counts as a number, so 0x51 gives the same result as 81. Text that is no
    // number gives the same 2 as a missing line, while 50, 145 and -15 are kept as stored although
    // no list entry fits them.
    const RestoreCase cases[] = {
        {nullptr, 2, 2, 0, 0},         {"ColorMode=81", 81, 1, 1, 0},    {"ColorMode=160", 160, 0, 2, 0},
        {"ColorMode=7", 7, 2, 0, 0},   {"ColorMode=0x51", 81, 1, 1, 0},  {"ColorMode=50", 50, 2, 0, -1},
        {"ColorMode=34", 34, 2, 0, 2}, {"ColorMode=145", 145, 1, 1, -1}, {"ColorMode=-15", -15, 1, 2, -1},
        {"ColorMode=abc", 2, 2, 0, 0},
    };
    for (const RestoreCase& c : cases) {
        // The file has to be in place before Start, which reads it. With nullptr the section is
        // still there but holds just an empty line.
        WriteSettings(QByteArray("[CurrentUserSettings]\n") + (c.stored ? c.stored : "") + "\n");
        TLumenToneKeeperFrame& panel = Start();
        const std::string what = c.stored ? c.stored : "no ColorMode";
        EXPECT_EQ(panel.ColorMode.Stored(), c.colorMode) << what;
        EXPECT_EQ(panel.ColorChangeRadioGroup->ItemIndex(), c.radioIndex) << what;
        EXPECT_EQ(panel.ColorModeMemoPageControl->ActivePageIndex(), c.radioIndex) << what;
        TCheckBox* boxes[3] = {panel.Lux1CheckBox, panel.Lux64CheckBox, panel.Lux350CheckBox};
        TComboBox* lists[3] = {panel.Lux1ComboBox, panel.Lux64ComboBox, panel.Lux350ComboBox};
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(boxes[row]->Checked(), row == c.tickedRow) << what << " row " << row;
        EXPECT_EQ(lists[c.tickedRow]->ItemIndex(), c.listIndex) << what;
        EXPECT_FALSE(panel.AutoChangeColorStartTimer->Enabled()) << what;
        EXPECT_FALSE(panel.Keepers().Mode().has_value()) << what << ": a mode before the start-up step";
        // The panel goes before the next round, so that each stored line meets a newly built one;
        // the reference must not be used after this.
        frame.reset();
    }
    EXPECT_EQ(bus.MatrixCount(), 0u);
}

// Returns the permission bits with the set-id and sticky bits. A failed stat gives mode_t(-1), in
// which all bits are set, so masking it with 077 leaves 077 and a missing folder fails a check for
// 0.
mode_t FolderMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

TEST_F(UserSettingsTest, AFreshHomeGetsTheSettingsAndTheLogInPrivateXdgFolders) {
    ASSERT_FALSE(QFileInfo::exists(home));  // no Public, no .config, no .local
    Start();
    EXPECT_EQ(SettingsFolder(), home + "/.config/lumen-tone-keeper");
    EXPECT_EQ(ReadSettings().trimmed(), "[CurrentUserSettings]\nAutoStartEnabled=1");
    // The library's log folder (the log itself is the real library's; the
    // whole-program tests read it).
    for (const char* folder :
         {"/.config", "/.config/lumen-tone-keeper", "/.local", "/.local/state", "/.local/state/lumen-tone-keeper"})
        EXPECT_EQ(FolderMode(home + folder) & 077, mode_t(0)) << folder;
    EXPECT_FALSE(QFileInfo::exists(home + "/Public"));
    EXPECT_FALSE(QFileInfo::exists(programFolder + "IIC_Log.txt"));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(UserSettingsTest, SettingsAtTheFormerPlaceAreTakenOverOnce) {
    // The former place follows the public-share folder of user-dirs.dirs.
    QDir().mkpath(home + "/.config");
    // Written before Start because it decides where the former file is looked for: here under
    // Shared in the test's home instead of Public.
    WriteFile(home + "/.config/user-dirs.dirs", "XDG_PUBLICSHARE_DIR=\"$HOME/Shared\"\n");
    const QString former = home + "/Shared/Lumen Tone Keeper/UserSettings.ini";
    // The comment, the VersionInfo key, the CRLF ends and the Japanese text are what a rewrite
    // could lose; the byte comparison after Start fails if one of them changes.
    const QByteArray formerText = QString("; kept as it was\r\n[CurrentUserSettings]\r\nVersionInfo=20140915\r\n"
                                          "ColorMode=81\r\nAutoStartEnabled=0\r\n[CurrentLanguageSettings]\r\n"
                                          "CurrentLanguage=日本語\r\n")
                                      .toUtf8();
    QDir().mkpath(QFileInfo(former).path());
    WriteFile(former, formerText);

    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(panel.ColorMode.Stored(), 81);
    EXPECT_EQ(panel.LanguageComboBox->Text(), QString("日本語"));
    EXPECT_FALSE(panel.AutoStartCheckBox->Checked());
    EXPECT_EQ(ReadSettings(), formerText);  // the start-up rewrote the same values
    EXPECT_EQ(ReadFile(former), formerText);

    // Once there is a file at the new place, the former one is not read again.
    panel.Lux350CheckBox->click();
    frame.reset();
    WriteFile(former, "[CurrentUserSettings]\nColorMode=2\n");
    // 161 is 0xA1: the click on 350 lux replaced the 5 of 0x51 by A and left the low digit 1. It
    // differs from both the 81 taken over and the 2 just written to the former file, so neither
    // can be mistaken for it.
    EXPECT_EQ(Start().ColorMode.Stored(), 161);
    EXPECT_TRUE(dialogs.empty());
}

TEST(TakeOverFormerSettingsTest, CopiesTheFormerFileOnlyWhereNoneIsYet) {
    QTemporaryDir root;
    const QString folder = root.filePath("new");
    const QString formerFolder = root.filePath("former");
    QDir().mkpath(folder);
    QDir().mkpath(formerFolder);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    const QString target = folder + "/UserSettings.ini";
    const QString source = formerFolder + "/UserSettings.ini";

    EXPECT_EQ(TakeOverFormerSettings(folder, formerFolder), TakeOverResult::NothingToTakeOver);
    EXPECT_FALSE(QFileInfo::exists(target));

    // A byte-order mark, mixed line ends and no newline at the end: the copy has to be made byte
    // for byte, since parsing and writing the settings again could change any of these.
    const QByteArray bytes("\xEF\xBB\xBF[CurrentUserSettings]\r\nColorMode=0x51\r\n\r\n[Other]\nkept=1");
    write(source, bytes);
    EXPECT_EQ(TakeOverFormerSettings(folder, formerFolder), TakeOverResult::TakenOver);
    EXPECT_EQ(read(target), bytes);
    EXPECT_EQ(read(source), bytes);

    // The source now differs from the target, so overwriting the settings already in use would
    // show in the next read.
    write(source, "[CurrentUserSettings]\nColorMode=2\n");
    EXPECT_EQ(TakeOverFormerSettings(folder, formerFolder), TakeOverResult::NothingToTakeOver);
    EXPECT_EQ(read(target), bytes);

    // Something unreadable where the former file was: nothing copied.
    QFile::remove(target);
    // The target went first because an existing one would end the call with NothingToTakeOver. The
    // source file has to go too before a folder can take its name.
    QFile::remove(source);
    QDir().mkpath(source);
    EXPECT_EQ(TakeOverFormerSettings(folder, formerFolder), TakeOverResult::Failed);
    EXPECT_FALSE(QFileInfo::exists(target));
    // No folder for the new file: the copy fails cleanly.
    QDir(source).removeRecursively();
    // The source is a readable file again, which leaves the missing target folder as the cause of
    // the failure.
    write(source, bytes);
    EXPECT_EQ(TakeOverFormerSettings(root.filePath("missing"), formerFolder), TakeOverResult::Failed);
}

TEST_F(UserSettingsTest, FirstStartWritesOnlyTheAutoStartChoiceAndTheEntry) {
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_EQ(ReadSettings().trimmed(), "[CurrentUserSettings]\nAutoStartEnabled=1");
    EXPECT_TRUE(panel.AutoStartCheckBox->Checked());
    EXPECT_TRUE(panel.AutoStartChecked);
    const QByteArray entry = ReadFile(AutoStartPath());
    // The newline is part of the match, so nothing may follow the program's path on the Exec line.
    EXPECT_TRUE(entry.contains("Exec=" + QFile::encodeName(ProgramFilePath()) + "\n")) << entry.toStdString();
    EXPECT_EQ(panel.LanguageComboBox->Text(), "English");
    EXPECT_EQ(panel.AutoStartCheckBox->Caption(), "Start Lumen Tone Keeper when I log in");
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(UserSettingsTest, AStoredNoRemovesTheEntryAtStartUp) {
    Start();  // writes the entry
    frame.reset();
    // Without an entry here, its absence after the second start would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(AutoStartPath()));
    WriteSettings("[CurrentUserSettings]\nAutoStartEnabled=0\n");
    TLumenToneKeeperFrame& panel = Start();
    EXPECT_FALSE(panel.AutoStartCheckBox->Checked());
    EXPECT_FALSE(QFileInfo::exists(AutoStartPath()));
    EXPECT_TRUE(ReadSettings().contains("AutoStartEnabled=0"));

    // Ticking and unticking by the user follow at once; a missing entry is no error.
    panel.AutoStartCheckBox->click();
    EXPECT_TRUE(QFileInfo::exists(AutoStartPath()));
    EXPECT_TRUE(ReadSettings().contains("AutoStartEnabled=1"));
    panel.AutoStartCheckBox->click();
    QFile::remove(AutoStartPath());
    // Called directly because another click would tick the box; this way the unticked case runs
    // again with the entry already gone.
    panel.AutoStartCheckBoxClick(nullptr);
    EXPECT_TRUE(ReadSettings().contains("AutoStartEnabled=0"));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(UserSettingsTest, AStartAtLoginThatCannotBeSetUnticksTheBoxAndHoldsUpNoStart) {
    const std::function<void()> arrangements[] = {
        // The autostart folder cannot be made.
        [&] { WriteFile(home + "/.config/autostart", "not a folder"); },
        // It opens, but the entry cannot be written.
        [&] { QDir().mkpath(AutoStartPath()); },
    };
    for (const auto& arrange : arrangements) {
        // Clears the obstacle and the settings of the round before, which ended with
        // AutoStartEnabled=0 in the file.
        QDir(home).removeRecursively();
        QDir().mkpath(home + "/.config");
        dialogs.clear();
        arrange();
        TLumenToneKeeperFrame& panel = Start();
        // The box waits for the start-up step, so that it holds up no start.
        EXPECT_TRUE(dialogs.empty());
        panel.ShowStartUpNotices();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].first, DialogKind::Error);
        EXPECT_EQ(dialogs[0].second, "Unable to set auto start.");
        EXPECT_FALSE(panel.AutoStartCheckBox->Checked());
        EXPECT_FALSE(panel.AutoStartChecked);
        EXPECT_TRUE(ReadSettings().contains("AutoStartEnabled=0"));
        frame.reset();
    }
}

TEST_F(UserSettingsTest, AChosenLanguageReadsBackUnchanged) {
    TLumenToneKeeperFrame& panel = Start();
    ASSERT_EQ(panel.LanguageComboBox->ItemCount(), 4);
    panel.LanguageComboBox->SetItemIndex(2);
    // Setting the index is not enough: Qt emits activated for a choice made by the user, so the
    // test emits it by hand to have the language applied and stored.
    panel.LanguageComboBox->activated(2);  // the user's choice
    EXPECT_TRUE(ReadSettings().contains(QString("CurrentLanguage=简体中文").toUtf8()));
    EXPECT_EQ(panel.SystemTabSheet->Caption(), QString("系统"));
    frame.reset();

    TLumenToneKeeperFrame& again = Start();
    EXPECT_EQ(again.LanguageComboBox->Text(), QString("简体中文"));
    EXPECT_EQ(again.ColorChangeRadioGroup->Item(0), QString("自动调整色彩"));
    EXPECT_EQ(again.SystemTabSheet->font().family(), "Noto Sans CJK SC");
    EXPECT_EQ(CurrentHelpFileName, "Lumen_Tone_Keeper_UG-sc.pdf");
}

}  // namespace
