// The control panel's start-up and shutdown, its settings, language, start
// at login and the two service buttons.
#include "LumenToneKeeperFrameUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <stdexcept>
#include <utility>

#include "AutoStartEntry.h"
#include "AutoStartSetting.h"
#include "DDCHelper.h"
#include "Dialogs.h"
#include "DisplayAccess.h"
#include "Edidclass.h"
#include "FrameUpdateCheckHost.h"
#include "HelpDocument.h"
#include "LinkClock.h"
#include "Localization.h"
#include "MonitorChannel.h"
#include "ProgramPaths.h"
#include "ProjectVersion.h"
#include "UpdateCheck.h"
#include "UserSettings.h"
#include "XdgDirs.h"

int32_t AutoLoopDepth = 0;
int32_t DebounceCounter = DebounceCounterAtStart;
FolderFunction PanelProgramFolder = &ProgramFolder;

namespace {
const QString kLogFileName = QStringLiteral("IIC_Log.txt");
const QString kLanguageFileName = QStringLiteral("Language.ini");
const QString kAutoStartError = QStringLiteral("Unable to set auto start.");

// The program folder of an installed program is not writable: the library's
// log goes where the user's state files go.
QString LibraryLogFolder() { return XdgStateHome() + u'/' + UserSettings::ProgramFolderName; }

void TakeOverFormerSettingsOnce(const QString& folder) {
    const QString former = FormerSettingsFolderFor(ApplicationTitle());
    if (TakeOverFormerSettings(folder, former) == TakeOverResult::Failed)
        qWarning("Lumen Tone Keeper: the settings in %s could not be taken over; starting with the defaults.",
                 qUtf8Printable(former));
}
}  // namespace

TLumenToneKeeperFrame::TLumenToneKeeperFrame(QWidget* Owner) : QWidget(Owner) {
    setObjectName(QStringLiteral("LumenToneKeeperFrame"));
    CreateControls();
    BindDesignEvents();
    StartUp();
}

void TLumenToneKeeperFrame::StartUp() {
    const QString settingsFolder = SettingsFolder();
    StartMonitorLink();
    try {
        const QString logFolder = LibraryLogFolder();
        MakePrivateFolders(logFolder);
        EnableLog(QFile::encodeName(logFolder + u'/' + kLogFileName).constData(), 1);
        MonitorTable.count = EnumerateMonitors();
        MonitorTable.selected = SelectSupportedMonitor(0, MonitorTable.handles, MonitorTable.count, MonitorEdid);
        presence_ = DisplayPresence(MonitorTable.selected >= 0, CurrentLinkClock().TickCount());
        furtherDisplays_ = new FurtherDisplays(this);
        connect(furtherDisplays_, &FurtherDisplays::Changed, this, &TLumenToneKeeperFrame::KeptDisplaysChanged);
        connect(furtherDisplays_, &FurtherDisplays::LookForDisplays, this,
                &TLumenToneKeeperFrame::ScanForFurtherDisplays);
        // Found now, kept from the first mode start on.
        furtherDisplays_->Update(FindFurtherDisplays(MonitorTable), furtherMode_, CurrentLinkClock().TickCount());
        EnsureSettingsFolder(settingsFolder);
        TakeOverFormerSettingsOnce(settingsFolder);
        UserSettingsIniFile = std::make_unique<IniFile>(settingsFolder + u'/' + UserSettings::FileName);
        UserSettingsIniFile->RemoveStaleTemporaryFiles();
        LanguageIniFile = std::make_unique<IniFile>(PanelProgramFolder() + kLanguageFileName);
        StoreChoice(StoredChoice::Other, [this] { UserSettings::RestampVersion(*UserSettingsIniFile); });

        ShowDisplayIdentity();

        UpdateInterfaceByPreviousLanguage(this);
        UpdateUserSettingsByPreviousSettings(this);
        RestoreGentleChangeSettings();

        Gains = std::make_unique<GainMatrix>();
        AmbientReading = {1, 1, 1, 0};
        ReferenceReading = {1, 1, 1, 0};
        announcedColorMode_ = ColorMode;
        startingUp_ = false;
    } catch (...) {
        // The destructor does not run for a panel whose start-up failed.
        AutoChangeColorStartTimer->SetEnabled(false);
        PresenceTimer->SetEnabled(false);
        if (furtherDisplays_) furtherDisplays_->Stop();
        FadeTimer->SetEnabled(false);
        StopMonitorLink();
        throw;
    }
}

void TLumenToneKeeperFrame::ShowDisplayIdentity() {
    const int32_t selected = MonitorTable.selected;
    firstIdentity_ = IdentityOfDisplay(
        *MonitorEdid, selected >= 0 && selected < MonitorTableSlots ? MonitorTable.handles[selected] : -1);
    ShowKeptDisplays();
}

TLumenToneKeeperFrame::~TLumenToneKeeperFrame() {
    AutoChangeColorStartTimer->SetEnabled(false);
    PresenceTimer->SetEnabled(false);
    // The further displays' threads end before the link they use.
    furtherDisplays_->Stop();
    FadeTimer->SetEnabled(false);
    Gains.reset();
    StopMonitorLink();
    UserSettingsIniFile.reset();
    LanguageIniFile.reset();
}

int TLumenToneKeeperFrame::CheckIfMonitorIsValid() {
    if (MonitorTable.selected >= 0) return 1;
    ShowFailureMessage(MessageTable[1] + DisplayAccessHint(panelTexts_, CheckDisplayAccess()));
    return 0;
}

QString TLumenToneKeeperFrame::GetPublicDocumentsDirectory() { return ::GetPublicDocumentsDirectory(); }

TCheckBox* TLumenToneKeeperFrame::PresetCheckBox(int luxGroup) const {
    TCheckBox* const boxes[3] = {Lux1CheckBox, Lux64CheckBox, Lux350CheckBox};
    return boxes[luxGroup];
}

TComboBox* TLumenToneKeeperFrame::PresetComboBox(int luxGroup) const {
    TComboBox* const lists[3] = {Lux1ComboBox, Lux64ComboBox, Lux350ComboBox};
    return lists[luxGroup];
}

void TLumenToneKeeperFrame::UpdateUserSettingsByPreviousSettings(QObject* Sender) {
    ColorChangeRadioGroup->OnClick = nullptr;
    ColorMode = UserSettings::ReadColorMode(*UserSettingsIniFile);
    ColorChangeRadioGroup->SetItemIndex(ColorMode & 0xF);
    ColorModeMemoPageControl->SetActivePageIndex(ColorChangeRadioGroup->ItemIndex());
    ColorChangeRadioGroup->OnClick = Handler(&TLumenToneKeeperFrame::ColorChangeRadioGroupClick);

    ShowPresetRowOfColorMode();

    AutoStartChecked = UserSettings::ReadAutoStartEnabled(*UserSettingsIniFile);
    AutoStartCheckBox->SetChecked(AutoStartChecked);  // runs AutoStartCheckBoxClick on a change
    AutoStartCheckBoxClick(Sender);
}

// Ticks the preset row that bits 4-7 of ColorMode name and selects its list
// item; an index beyond the items leaves the list without a selection.
void TLumenToneKeeperFrame::ShowPresetRowOfColorMode() {
    for (int group = 2; group >= 0; --group) {
        PresetCheckBox(group)->OnClick = nullptr;
        PresetCheckBox(group)->SetChecked(false);
    }
    const int slot = (ColorMode >> 4) & 0xF;
    const int group = slot <= 4 ? 0 : (slot > 9 ? 2 : 1);
    const TNotifyEvent listHandlers[3] = {Handler(&TLumenToneKeeperFrame::Lux1ComboBoxChange),
                                          Handler(&TLumenToneKeeperFrame::Lux64ComboBoxChange),
                                          Handler(&TLumenToneKeeperFrame::Lux350ComboBoxChange)};
    PresetCheckBox(group)->SetChecked(true);
    PresetComboBox(group)->OnChange = nullptr;
    PresetComboBox(group)->SetItemIndex(slot - 5 * group);
    PresetComboBox(group)->OnChange = listHandlers[group];
    for (int g = 0; g < 3; ++g)
        PresetCheckBox(g)->OnClick = Handler(&TLumenToneKeeperFrame::ManualChangeColorCheckBoxClick);
}

void TLumenToneKeeperFrame::UpdateInterfaceByPreviousLanguage(QObject* Owner) {
    LanguageComboBox->OnChange = nullptr;
    const QString stored = UserSettings::ReadCurrentLanguage(*UserSettingsIniFile);
    const QStringList languages = ReadSupportedLanguages(*LanguageIniFile, LanguageComboBox->objectName());
    LanguageComboBox->SetItems(languages);
    const int index = int(languages.indexOf(stored));
    LanguageComboBox->SetItemIndex(index >= 0 ? index : (languages.isEmpty() ? -1 : 0));
    UpdateInterfaceByLanguage(Owner, stored);
    LanguageComboBox->OnChange = Handler(&TLumenToneKeeperFrame::LanguageComboBoxChange);
}

void TLumenToneKeeperFrame::UpdateInterfaceByLanguage(QObject* Sender, const QString& Language) {
    Q_UNUSED(Sender);
    LocalizeComponents(*LanguageIniFile, Language, Components);
    LocalizeProgramTexts(*LanguageIniFile, Language);
    LocalizeAccessibleNames(*LanguageIniFile, Language, Components);
    UseQtTranslationsOf(Language);
    currentLanguage_ = Language;
    statusTexts_ = ReadStatusTexts(*LanguageIniFile, Language);
    panelTexts_ = ReadPanelTexts(*LanguageIniFile, Language);
    LocalizeGentleChangeControls();
    AboutVersionLabel->SetCaption(panelTexts_.aboutVersion.arg(QStringLiteral(LTK_VERSION)));
    emit LanguageChanged(Language);
}

void TLumenToneKeeperFrame::LanguageComboBoxChange(QObject* Sender) {
    const int index = LanguageComboBox->ItemIndex();
    const QString language = index >= 0 ? LanguageComboBox->Item(index) : QString();
    // The interface first, so that a box about the write speaks the new language.
    UpdateInterfaceByLanguage(Sender, language);
    StoreChoice(StoredChoice::Other, [&] { UserSettings::WriteCurrentLanguage(*UserSettingsIniFile, language); });
}

void TLumenToneKeeperFrame::AutoStartCheckBoxClick(QObject* Sender) {
    Q_UNUSED(Sender);
    AutoStartEntry entry(AutoStartEntryName);
    if (AutoStartCheckBox->Checked()) {
        bool enabled = false;
        try {
            enabled = EnableAutoStart(entry, ProgramFilePath());
        } catch (const std::runtime_error&) {
            // An entry that cannot be written must not stop the start: there
            // it counts as a start at login that could not be set.
            if (!startingUp_) throw;
        }
        if (!enabled) {
            // At start-up the box waits for the event loop (ShowStartUpNotices).
            if (startingUp_)
                autoStartFailedAtStart_ = true;
            else
                ShowErrorMessage(kAutoStartError);
            AutoStartCheckBox->SetChecked(false);  // runs this handler for the unticked box first
        }
    } else {
        DisableAutoStart(entry);
    }
    AutoStartChecked = AutoStartCheckBox->Checked();
    StoreChoice(StoredChoice::Other,
                [this] { UserSettings::WriteAutoStartEnabled(*UserSettingsIniFile, AutoStartChecked); });
}

void TLumenToneKeeperFrame::StoreLastUpdateCheckTime(const QDateTime& now) {
    StoreChoice(StoredChoice::Other, [&] { UserSettings::WriteLastUpdateCheckTime(*UserSettingsIniFile, now); });
}

void TLumenToneKeeperFrame::StoreChoice(StoredChoice kind, const std::function<void()>& write) {
    try {
        write();
    } catch (const IniWriteError& error) {
        const QString reason = error.Description();
        NoteSettingsNotSaved(reason);
        if (startingUp_) {
            if (notSavedAtStart_.isEmpty()) notSavedAtStart_ = reason;
            return;
        }
        if (kind == StoredChoice::ColorMode)
            colorModeNotSavedBox_.Show(panelTexts_.colorModeNotSaved.arg(reason));
        else
            choiceNotSavedBox_.Show(panelTexts_.choiceNotSaved.arg(reason));
        return;
    }
    // A write that lands saves what earlier failed writes kept in memory.
    if (!UserSettingsIniFile->HasUnsavedValues()) NoteSettingsNotSaved(QString());
}

void TLumenToneKeeperFrame::NoteSettingsNotSaved(const QString& reason) {
    if (reason == settingsNotSaved_) return;
    settingsNotSaved_ = reason;
    emit SettingsNotSavedChanged(reason);
}

void TLumenToneKeeperFrame::ShowStartUpNotices() {
    if (!notSavedAtStart_.isEmpty())
        cannotBeSavedBox_.Show(panelTexts_.cannotBeSaved.arg(std::exchange(notSavedAtStart_, QString())));
    if (std::exchange(autoStartFailedAtStart_, false)) ShowErrorMessage(kAutoStartError);
}

void TLumenToneKeeperFrame::CheckForUpdateButtonClick(QObject* Sender) {
    Q_UNUSED(Sender);
    FrameUpdateCheckHost host(*this);
    CheckForUpdates(host);
}

void TLumenToneKeeperFrame::HelpButtonClick(QObject* Sender) {
    Q_UNUSED(Sender);
    // The box speaks the language in force when the problem shows, which for
    // a missing viewer is a moment later.
    OpenHelpDocument(CurrentHelpFileName, PanelProgramFolder(),
                     [self = QPointer(this)](HelpProblem problem, const QString& path) {
                         if (!self) return;
                         const PanelTexts& texts = self->panelTexts_;
                         const QString& text = problem == HelpProblem::Missing ? texts.helpMissing : texts.helpNoViewer;
                         ShowFailureMessage(text.arg(QDir::toNativeSeparators(path)));
                     });
}

bool TLumenToneKeeperFrame::DisplayPresent() const { return presence_.Present(); }

// Only transfers that reached a selected display tell whether it answers
// (without one, transfers are skipped and "succeed").
void TLumenToneKeeperFrame::NoteDisplayAnswer(bool answered) {
    if (MonitorTable.selected >= 0) NotePresence(answered);
}

void TLumenToneKeeperFrame::NoteColorMode() {
    if (ColorMode == announcedColorMode_) return;
    announcedColorMode_ = ColorMode;
    emit ColorModeChanged(ColorMode);
}

void TLumenToneKeeperFrame::NoteCompleteReading(const SensorReading& reading) {
    lastCompleteReading_ = reading;
    emit ReadingTaken(reading);
}
