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

// Brings the control panel up and down, and ties the settings, the language and the display
// keepers to its controls. The constructor builds the controls and runs StartUp, which opens the
// monitor link, selects a display, creates the keepers, opens the settings and language files and
// then restores the stored choices. From then on the handlers pass new choices to StoreChoice,
// while the keepers report back through KeepersChanged and FirstReadingTaken. The flag startingUp_
// holds error boxes back until ShowStartUpNotices can show them in the event loop. Shutdown runs
// the other way: timer, keepers, link, files.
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

// The order matters: StartUp fills lists, ticks boxes and swaps handlers, so the controls must
// exist and be bound first. An exception from StartUp leaves the constructor.
TLumenToneKeeperFrame::TLumenToneKeeperFrame(QWidget* Owner) : QWidget(Owner) {
    setObjectName(QStringLiteral("LumenToneKeeperFrame"));
    CreateControls();
    BindDesignEvents();
    StartUp();
}

void TLumenToneKeeperFrame::StartUp() {
    const QString settingsFolder = SettingsFolder();
    // Outside the try block: if the link itself does not start, there is nothing for the catch
    // block to stop.
    StartMonitorLink();
    try {
        const QString logFolder = LibraryLogFolder();
        MakePrivateFolders(logFolder);
        // The library takes a plain C string, so the path goes over in the file system's own
        // encoding rather than as a QString.
        EnableLinkLog(QFile::encodeName(logFolder + u'/' + kLogFileName).constData());
        MonitorTable.count = EnumerateMonitors();
        MonitorTable.selected = SelectSupportedMonitor(0, MonitorTable.handles, MonitorTable.count, MonitorEdid);
        writeCounts_ = std::make_unique<WriteCountStore>();
        // The keepers count into writeCounts_ through a plain pointer, so the store is created
        // before them and must outlive them.
        keepers_ = new DisplayKeepers(this, writeCounts_.get());
        connect(keepers_, &DisplayKeepers::Changed, this, &TLumenToneKeeperFrame::KeepersChanged);
        // Every display's reading arrives here with its index; only index 0, the first display,
        // feeds the panel's edits and the panel's own signal.
        connect(keepers_, &DisplayKeepers::ReadingTaken, this,
                [this](size_t index, const SensorReading& sensor, const SensorReading& used) {
                    if (index == 0) FirstReadingTaken(sensor, used);
                });
        connect(keepers_, &DisplayKeepers::MatrixSent, this, [this](size_t index, const GainMatrix& matrix) {
            if (index == 0) emit MatrixSent(matrix);
        });
        // Found now, kept from the first mode start on (nothing is sent before).
        if (MonitorTable.selected >= 0)
            keepers_->Update(KeptDisplaysOf(MonitorTable, MonitorEdid), CurrentLinkClock().TickCount());
        EnsureSettingsFolder(settingsFolder);
        // Has to come before the settings file is opened below, so that the first reads already
        // find what was taken over.
        TakeOverFormerSettingsOnce(settingsFolder);
        UserSettingsIniFile = std::make_unique<UserSettingsFile>(settingsFolder + u'/' + UserSettings::FileName);
        // Connected before the first StoreChoice below, so that a write failing during start-up is
        // noted too.
        connect(UserSettingsIniFile.get(), &UserSettingsFile::NotSaved, this,
                &TLumenToneKeeperFrame::NoteSettingsNotSaved);
        // An empty reason means that everything is saved: it clears settingsNotSaved_ and shows no
        // box.
        connect(UserSettingsIniFile.get(), &UserSettingsFile::AllSaved, this, [this] { NoteSettingsNotSaved({}); });
        UserSettingsIniFile->RemoveStaleTemporaryFiles();
        LanguageIniFile = std::make_unique<IniFile>(PanelProgramFolder() + kLanguageFileName);
        StoreChoice(StoredChoice::Other, [this] { UserSettings::RestampVersion(*UserSettingsIniFile); });

        // Called directly, so that the panel is brought up to date even when no display was
        // selected and Update was skipped.
        KeepersChanged();

        UpdateInterfaceByPreviousLanguage(this);
        UpdateUserSettingsByPreviousSettings(this);
        RestoreGentleChangeSettings();

        Gains = std::make_unique<GainMatrix>();
        AmbientReading = {1, 1, 1, 0};
        // The restored mode counts as already announced; otherwise the first NoteColorMode would
        // report it as a change.
        announcedColorMode_ = ColorMode.Stored();
        // Last step of the start: until here failures are collected for ShowStartUpNotices, from
        // here on they are shown at once.
        startingUp_ = false;
    } catch (...) {
        // The destructor does not run for a panel whose start-up failed.
        AutoChangeColorStartTimer->SetEnabled(false);
        // Still null when the failure came before the keepers were created, for example while the
        // displays were enumerated.
        if (keepers_) keepers_->Stop();
        StopMonitorLink();
        throw;
    }
}

TLumenToneKeeperFrame::~TLumenToneKeeperFrame() {
    // First of all, so that no tick starts a mode on keepers that are being taken down.
    AutoChangeColorStartTimer->SetEnabled(false);
    // The keepers' threads end before the link they use, and before the
    // counts they write into.
    keepers_->Stop();
    // Deleted by hand although the panel is their parent: QWidget deletes its children only after
    // the panel's members, writeCounts_ among them, are gone.
    delete keepers_;
    keepers_ = nullptr;
    Gains.reset();
    StopMonitorLink();
    UserSettingsIniFile.reset();
    LanguageIniFile.reset();
}

// Returns 1 while a display is selected. Otherwise it tells the user, adding a hint from an access
// check made at that moment, and returns 0.
int TLumenToneKeeperFrame::CheckIfMonitorIsValid() {
    if (MonitorTable.selected >= 0) return 1;
    ShowFailureMessage(MessageTable[1] + DisplayAccessHint(panelTexts_, CheckDisplayAccess()));
    return 0;
}

QString TLumenToneKeeperFrame::GetPublicDocumentsDirectory() { return ::GetPublicDocumentsDirectory(); }

// The group must be 0, 1 or 2, as nothing checks it; the same holds for PresetComboBox, which uses
// the same order of rows.
TCheckBox* TLumenToneKeeperFrame::PresetCheckBox(int luxGroup) const {
    TCheckBox* const boxes[3] = {Lux1CheckBox, Lux64CheckBox, Lux350CheckBox};
    return boxes[luxGroup];
}

TComboBox* TLumenToneKeeperFrame::PresetComboBox(int luxGroup) const {
    TComboBox* const lists[3] = {Lux1ComboBox, Lux64ComboBox, Lux350ComboBox};
    return lists[luxGroup];
}

void TLumenToneKeeperFrame::UpdateUserSettingsByPreviousSettings(QObject* Sender) {
    // Detached while the stored mode is shown, so that setting the item is not taken for a user's
    // choice and stored or started again.
    ColorChangeRadioGroup->OnClick = nullptr;
    ColorMode = ColorModeValue::FromStored(UserSettings::ReadColorMode(*UserSettingsIniFile));
    ColorChangeRadioGroup->SetItemIndex(ColorMode.ModeBits());
    ColorModeMemoPageControl->SetActivePageIndex(ColorChangeRadioGroup->ItemIndex());
    ColorChangeRadioGroup->OnClick = Handler(&TLumenToneKeeperFrame::ColorChangeRadioGroupClick);

    ShowPresetRowOfColorMode();

    AutoStartChecked = UserSettings::ReadAutoStartEnabled(*UserSettingsIniFile);
    AutoStartCheckBox->SetChecked(AutoStartChecked);  // runs AutoStartCheckBoxClick on a change
    // Needed when the stored value equals the box's state, as SetChecked then runs no handler.
    // With a stored "off" and an unticked box, this call is the one that removes the entry. After
    // a change the handler simply runs a second time with the same result.
    AutoStartCheckBoxClick(Sender);
}

// Ticks the preset row that bits 4-7 of ColorMode name and selects its list
// item; an index beyond the items leaves the list without a selection.
void TLumenToneKeeperFrame::ShowPresetRowOfColorMode() {
    for (int group = 2; group >= 0; --group) {
        // All three handlers go before any box is ticked and come back only at the end, so that no
        // change made here counts as a click.
        PresetCheckBox(group)->OnClick = nullptr;
        PresetCheckBox(group)->SetChecked(false);
    }
    const int group = ColorMode.PresetRow();
    const TNotifyEvent listHandlers[3] = {Handler(&TLumenToneKeeperFrame::Lux1ComboBoxChange),
                                          Handler(&TLumenToneKeeperFrame::Lux64ComboBoxChange),
                                          Handler(&TLumenToneKeeperFrame::Lux350ComboBoxChange)};
    PresetCheckBox(group)->SetChecked(true);
    PresetComboBox(group)->OnChange = nullptr;
    PresetComboBox(group)->SetItemIndex(ColorMode.PresetIndexInRow());
    // Each list gets back its own handler; the index into listHandlers must therefore match the
    // row order of PresetComboBox.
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
    // A stored name that is not in the list gives -1 and selects the first item; an empty list
    // stays without a selection.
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
    // Read before the version label is set, which takes its pattern from panelTexts_.
    panelTexts_ = ReadPanelTexts(*LanguageIniFile, Language);
    LocalizeGentleChangeControls();
    AboutVersionLabel->SetCaption(panelTexts_.aboutVersion.arg(QStringLiteral(LTK_VERSION)));
    // Emitted last, so that a listener asking for CurrentLanguage or CurrentStatusTexts gets the
    // new ones.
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
            // After start-up a runtime_error goes on to the caller; during start-up it leaves
            // `enabled` false and takes the same path as a refusal.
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
            // The nested run finds the box unticked, disables the entry and stores "off"; this
            // outer run then goes on below and stores "off" once more.
            AutoStartCheckBox->SetChecked(false);  // runs this handler for the unticked box first
        }
    } else {
        DisableAutoStart(entry);
    }
    // Read from the box again, not remembered from the top, because a failure above may have
    // unticked it.
    AutoStartChecked = AutoStartCheckBox->Checked();
    StoreChoice(StoredChoice::Other,
                [this] { UserSettings::WriteAutoStartEnabled(*UserSettingsIniFile, AutoStartChecked); });
}

void TLumenToneKeeperFrame::StoreLastUpdateCheckTime(const QDateTime& now) {
    StoreChoice(StoredChoice::Other, [&] { UserSettings::WriteLastUpdateCheckTime(*UserSettingsIniFile, now); });
}

// The kind travels with the write as a number and comes back in `kinds`, by which
// NoteSettingsNotSaved picks the box.
void TLumenToneKeeperFrame::StoreChoice(StoredChoice kind, const std::function<void()>& write) {
    // Saved by the file's own thread; a choice it cannot save comes back in
    // NoteSettingsNotSaved.
    UserSettingsIniFile->Store(int(kind), write);
}

void TLumenToneKeeperFrame::NoteSettingsNotSaved(const QString& reason, const QList<int>& kinds) {
    // The signal follows the reason alone: the same reason reported again for another choice emits
    // nothing, yet may still show a box below.
    if (reason != settingsNotSaved_) {
        settingsNotSaved_ = reason;
        emit SettingsNotSavedChanged(reason);
    }
    // No kinds means that no choice is told for the first time, so the state is updated without a
    // box.
    if (reason.isEmpty() || kinds.isEmpty()) return;
    if (startingUp_) {
        // Only the first reason is kept for the notice. If A and then B are reported during
        // start-up, the notice tells A while settingsNotSaved_ holds B.
        if (notSavedAtStart_.isEmpty()) notSavedAtStart_ = reason;
        return;
    }
    // Not an either-or: one report may name both kinds, and then both boxes are shown.
    if (kinds.contains(int(StoredChoice::ColorMode)))
        colorModeNotSavedBox_.Show(panelTexts_.colorModeNotSaved.arg(reason));
    if (kinds.contains(int(StoredChoice::Other))) choiceNotSavedBox_.Show(panelTexts_.choiceNotSaved.arg(reason));
}

void TLumenToneKeeperFrame::ShowStartUpNotices() {
    // Both notices are cleared as they are taken, so a second call shows nothing.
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
                         // The report may come after the panel was deleted; the QPointer is null
                         // by then and the problem is dropped.
                         if (!self) return;
                         const PanelTexts& texts = self->panelTexts_;
                         const QString& text = problem == HelpProblem::Missing ? texts.helpMissing : texts.helpNoViewer;
                         ShowFailureMessage(text.arg(QDir::toNativeSeparators(path)));
                     });
}

// Points into the keepers' own list. Use it at once or copy the status, as KeepersChanged does,
// instead of holding it across an update.
const KeptDisplayStatus* TLumenToneKeeperFrame::FirstDisplay() const {
    return keepers_->Statuses().empty() ? nullptr : &keepers_->Statuses().front();
}

bool TLumenToneKeeperFrame::DisplayPresent() const {
    const KeptDisplayStatus* first = FirstDisplay();
    return first != nullptr && first->present;
}

// A fault counts only while the display is present, so a display that goes missing also ends its
// sensor fault.
bool TLumenToneKeeperFrame::SensorFault() const {
    const KeptDisplayStatus* first = FirstDisplay();
    return first != nullptr && first->present && first->sensorFault;
}

void TLumenToneKeeperFrame::EndKeeping() {
    // In memory only, as a whole (no preset code): the stored mode stays the
    // user's choice for the next start.
    ColorMode = ColorModeValue::FromStored(2);
    // A tick still pending would otherwise start the mode again on keepers about to stop. The
    // destructor repeats both steps, so they must bear being done twice.
    AutoChangeColorStartTimer->SetEnabled(false);
    keepers_->Stop();
}

void TLumenToneKeeperFrame::NoteColorMode() {
    // Compares the whole stored value, preset bits included: going from 0x11 to 0x21 stays in the
    // same mode but is announced.
    if (ColorMode.Stored() == announcedColorMode_) return;
    // Set before the signal, so that a slot leading back here does not announce the same value
    // again.
    announcedColorMode_ = ColorMode.Stored();
    emit ColorModeChanged(ColorMode.Stored());
}

void TLumenToneKeeperFrame::ShowReading(const SensorReading& reading) {
    GivenRLabeledEdit->SetText(QString::number(reading.red));
    GivenGLabeledEdit->SetText(QString::number(reading.green));
    GivenBLabeledEdit->SetText(QString::number(reading.blue));
    GivenLuminanceLabeledEdit->SetText(QString::number(reading.white));
}

void TLumenToneKeeperFrame::FirstReadingTaken(const SensorReading& sensor, const SensorReading& used) {
    // A preset chosen meanwhile owns the edits: the automatic reading is not
    // shown over it.
    if (ColorMode.Kind() != ColorModeKind::Automatic) return;
    // The panel keeps and shows the values the gains are computed from, while the signal below
    // passes on what the sensor itself gave.
    AmbientReading = used;
    ShowReading(used);
    emit ReadingTaken(sensor);
}

// Each change of the first display's status is announced once, by its own
// signal; every change, by KeptDisplaysChanged.
void TLumenToneKeeperFrame::KeepersChanged() {
    const KeptDisplayStatus* first = FirstDisplay();
    const bool kept = first != nullptr;
    // With no display kept, a default status stands in, so that the comparisons below need no case
    // of their own.
    const KeptDisplayStatus now = kept ? *first : KeptDisplayStatus{};
    if (kept != firstShownKept_ || now.identity.handle != firstShown_.identity.handle ||
        now.identity.edid != firstShown_.identity.edid)
        emit DisplayIdentityChanged();
    // The keepers' list already holds the new state, so the old one comes from the last snapshot,
    // judged by the same rules as DisplayPresent and SensorFault.
    const bool presentBefore = firstShownKept_ && firstShown_.present;
    const bool faultBefore = presentBefore && firstShown_.sensorFault;
    // Taken over before the presence and fault signals, so that a slot leading back here compares
    // with the new state.
    firstShown_ = now;
    firstShownKept_ = kept;
    if (DisplayPresent() != presentBefore) emit DisplayPresenceChanged(DisplayPresent());
    // If a present display with a sensor fault goes missing, both values fall from true to false:
    // the presence signal goes out first, then this one with false.
    if (SensorFault() != faultBefore) emit SensorFaultChanged(SensorFault());
    ShowKeptDisplays();
    emit KeptDisplaysChanged();
}
