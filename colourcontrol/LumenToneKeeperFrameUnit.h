#pragma once

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AmbientAdaptation.h"
#include "Button.h"
#include "CheckBox.h"
#include "ColorModeValue.h"
#include "ComboBox.h"
#include "ComponentList.h"
#include "Dialogs.h"
#include "DisplayKeepers.h"
#include "Image.h"
#include "IniFile.h"
#include "Label.h"
#include "LabeledEdit.h"
#include "Memo.h"
#include "PageControl.h"
#include "Panel.h"
#include "PanelTexts.h"
#include "ProgramTexts.h"  // MessageTable, CurrentHelpFileName
#include "RadioGroup.h"
#include "SensorReading.h"
#include "StatusTexts.h"
#include "Timer.h"
#include "TrackBar.h"
#include "UserSettingsFile.h"

class QComboBox;
class QLabel;
class QSlider;

// The folder of Language.ini, of the guides looked for after the current
// directory's and of the helper library's log: the program's
// folder (ProgramFolder()). Tests point it at a folder of their own.
using FolderFunction = QString (*)();
extern FolderFunction PanelProgramFolder;

// The name of the visual style re-applied on every automatic turn.
inline const QString VelkStyleName = QStringLiteral("Velk LTK");

// The control panel: the controls of the three colour modes, the settings,
// the language and the readings. Its constructor is the program's start-up
// (monitor link, display selection, settings, language); its destructor
// stops the monitor link. The displays are kept by the keepers it owns
// (DisplayKeepers, one KeptDisplay each): the panel chooses the mode, hands
// it to them and shows what they report. Controls and handlers are public,
// as the main window binds them.
class TLumenToneKeeperFrame : public QWidget {
    Q_OBJECT
public:
    explicit TLumenToneKeeperFrame(QWidget* Owner);
    ~TLumenToneKeeperFrame() override;

    // Every component in creation order; the language file walks it.
    TComponentList Components;

    TPageControl* LumenToneKeeperPageControl = nullptr;
    TTabSheet* ColorModeTabSheet = nullptr;
    TPanel* ColorModePanel = nullptr;
    TRadioGroup* ColorChangeRadioGroup = nullptr;
    TTrackBar* BrightnessTrackBar = nullptr;
    TPageControl* ColorModeMemoPageControl = nullptr;
    TTabSheet* AutoChangeColorTabSheet = nullptr;
    TPanel* Panel1 = nullptr;
    TMemo* ColorModeMemo = nullptr;
    TTabSheet* ManualChangeTabSheet = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* ManualChangePanel = nullptr;
    TLabel* ColorTempAmbientLightLabel = nullptr;
    TCheckBox* Lux1CheckBox = nullptr;
    TComboBox* Lux1ComboBox = nullptr;
    TCheckBox* Lux64CheckBox = nullptr;
    TComboBox* Lux64ComboBox = nullptr;
    TCheckBox* Lux350CheckBox = nullptr;
    TComboBox* Lux350ComboBox = nullptr;
    TTabSheet* DisableTabSheet = nullptr;
    TTabSheet* DebugTabSheet = nullptr;
    TLabeledEdit* GivenRLabeledEdit = nullptr;
    TLabeledEdit* GivenGLabeledEdit = nullptr;
    TLabeledEdit* GivenBLabeledEdit = nullptr;
    TLabeledEdit* GivenWLabeledEdit = nullptr;
    TLabeledEdit* GivenLuminanceLabeledEdit = nullptr;
    TButton* GetRGBGainButton = nullptr;
    TMemo* ResultSettingMemo = nullptr;
    TLabeledEdit* DigitalRLabeledEdit = nullptr;
    TLabeledEdit* DigitalGLabeledEdit = nullptr;
    TLabeledEdit* DigitalBLabeledEdit = nullptr;
    TLabeledEdit* ManufactureLabeledEdit = nullptr;
    TLabeledEdit* ProductCodeLabeledEdit = nullptr;
    TLabeledEdit* MonitorNameLabeledEdit = nullptr;
    TLabeledEdit* SerialNumberLabeledEdit = nullptr;
    TLabeledEdit* DebounceThresholdLabeledEdit = nullptr;
    TLabeledEdit* DebounceTimesLabeledEdit = nullptr;
    TLabeledEdit* LowBoundLuminanceLabeledEdit = nullptr;
    TTabSheet* SystemTabSheet = nullptr;
    TPanel* SystemPanel = nullptr;
    TLabel* SelectLanguageLabel = nullptr;
    TComboBox* LanguageComboBox = nullptr;
    TCheckBox* AutoStartCheckBox = nullptr;
    TButton* CheckForUpdateButton = nullptr;
    TButton* HelpButton = nullptr;
    TImage* SplitterImage = nullptr;
    TLabel* TitleAboutLumenToneKeeperLabel = nullptr;
    TImage* ADImage = nullptr;
    TMemo* AboutLumenToneKeeperMemo = nullptr;
    // "Version ..." under the about text; not a designed component.
    TLabel* AboutVersionLabel = nullptr;
    TMemo* InformationMemo = nullptr;
    TPanel* SplitterPanel = nullptr;
    TTimer* AutoChangeColorStartTimer = nullptr;
    // With several displays kept: which they are, and the one whose identity
    // and last reading the diagnostics page shows (the first at start). Not
    // designed components; hidden while one display is kept.
    QLabel* KeptDisplaysLabel = nullptr;
    TComboBox* KeptDisplaysComboBox = nullptr;
    TLabeledEdit* KeptReadingLabeledEdit = nullptr;
    // The picked display's writes: today and in all.
    TLabeledEdit* KeptWritesLabeledEdit = nullptr;
    // Not designed components: the fade time and strength controls.
    QLabel* FadeTimeLabel = nullptr;
    TComboBox* FadeTimeComboBox = nullptr;
    QLabel* StrengthLabel = nullptr;
    QSlider* StrengthSlider = nullptr;
    QLabel* StrengthValueLabel = nullptr;

    std::unique_ptr<UserSettingsFile> UserSettingsIniFile;
    std::unique_ptr<IniFile> LanguageIniFile;
    // The first display's last reading as the gains take it, or the preset's values.
    SensorReading AmbientReading;
    std::unique_ptr<GainMatrix> Gains;
    ColorModeValue ColorMode;
    bool AutoStartChecked = false;

    // Start-up and the display check.
    int CheckIfMonitorIsValid();

    // The displays changed (hot-plug) or the machine resumed: every display
    // is looked for afresh soon and gets the current mode's matrix again.
    void DisplaysChanged();
    void SystemResumed();

    // Settings, language, start at login.
    QString GetPublicDocumentsDirectory();
    void UpdateUserSettingsByPreviousSettings(QObject* Sender);
    void UpdateInterfaceByPreviousLanguage(QObject* Owner);
    void UpdateInterfaceByLanguage(QObject* Sender, const QString& Language);
    void LanguageComboBoxChange(QObject* Sender);
    void AutoStartCheckBoxClick(QObject* Sender);
    void CheckForUpdateButtonClick(QObject* Sender);
    void HelpButtonClick(QObject* Sender);

    // Starts the chosen mode on every kept display.
    void AutoChangeColorStartTimerTimer(QObject* Sender);
    // Every kept display follows its own sensor.
    void AutoColorMode(QObject* Sender);

    // Gain computation: from the diagnostics edits into Gains; the write of
    // Gains (the mode's matrix for every display in the manual and disabled
    // modes, the first display's gains in the automatic mode).
    void GetRGBGainButtonClick(QObject* Sender);
    int SetRGBGainButtonClick();

    // What the tray menu, the bus and the window choose: the mode (a manual
    // mode resumes the remembered preset) and a preset (1 to 9). The
    // controls show it, it is stored and starts on the mode timer's tick.
    void ChooseMode(ColorModeKind kind);
    void ChoosePreset(int number);

    // Manual and disabled modes.
    void ColorChangeRadioGroupClick(QObject* Sender);
    void ManualChangeColorCheckBoxClick(QObject* Sender);
    void Lux1ComboBoxChange(QObject* Sender);
    void Lux64ComboBoxChange(QObject* Sender);
    void Lux350ComboBoxChange(QObject* Sender);
    void ManulColorMode(QObject* Sender);
    void DisableColorMode();
    void BrightnessTrackBarChange(QObject* Sender);

    // Tab appearance.
    void LumenToneKeeperPageControlDrawTab(TPageControl* Control, TCanvas& Canvas, int TabIndex, const QRect& Rect,
                                           bool Active);

    // What the program tells about itself (tray tooltip, notices, the bus
    // interface, ltkctl), read from the keepers' statuses: every kept display
    // with the first (the start-up's selection) at the front. The first is
    // present while it answers what it is sent and the probes; it is missing
    // once it answered nothing for LinkTimes::GoneAfter, until it answers
    // again. Transfers the program's end cuts short change nothing.
    const std::vector<KeptDisplayStatus>& KeptDisplays() const { return keepers_->Statuses(); }
    // The first kept display's status (nullptr when none is kept).
    const KeptDisplayStatus* FirstDisplay() const;
    bool DisplayPresent() const;
    // The first display answers, but its last sensor reading did not come in whole.
    bool SensorFault() const;
    DisplayKeepers& Keepers() { return *keepers_; }
    // The interface language in use and its tooltip and notice texts.
    const QString& CurrentLanguage() const { return currentLanguage_; }
    const StatusTexts& CurrentStatusTexts() const { return statusTexts_; }
    // The brightness (0 to 255) of every kept display, or of display
    // `display` alone (0 the first): the latest value asked wins. False when
    // the display (or one of them) does not answer: nothing is sent to it.
    // `done` is told whether the value was written.
    bool SetBrightness(int value, BrightnessDone done = {});
    bool SetBrightnessOf(size_t display, int value, BrightnessDone done = {});
    // Why the choices in force are not all in the settings file ("Unable to
    // write to <path> (<why>)"); empty when they are.
    const QString& SettingsNotSaved() const { return settingsNotSaved_; }
    // Writes "LastUpdateCheckTime"; a failed write is told as a choice not saved.
    void StoreLastUpdateCheckTime(const QDateTime& now);
    // Tells, once, what the start-up could not save or set (start at login).
    // Its boxes must not hold up the start or a signal to end it, so the
    // main window calls this from its start-up step, in the event loop.
    void ShowStartUpNotices();
    // The program is ending: the mode ends in memory (not in the file), the
    // brightness asked last goes out, and the keepers stop.
    void EndKeeping();

    // Gentle changes: the fade time of every matrix after the first one
    // (milliseconds, 0 jumps) and how much of the automatic adaptation the
    // display gets (percent). A value out of range changes and stores
    // nothing (false); otherwise it is stored and applied at once.
    int TransitionMs() const { return transitionMs_; }
    int AdaptationStrength() const { return adaptationStrength_; }
    bool SetTransitionMs(int ms);
    bool SetAdaptationStrength(int percent);

signals:
    // Emitted once on each change of DisplayPresent().
    void DisplayPresenceChanged(bool present);
    // Emitted once on each change of SensorFault().
    void SensorFaultChanged(bool fault);
    // The first display is another one, or the same under another handle or
    // identity: the identity edits show it.
    void DisplayIdentityChanged();
    // The first display's complete reading, as the sensor gave it.
    void ReadingTaken(const SensorReading& reading);
    void MatrixSent(const GainMatrix& gains);
    // ColorMode took a new value (mode or preset).
    void ColorModeChanged(int32_t colorMode);
    // The list of kept displays or the status of one changed.
    void KeptDisplaysChanged();
    void LanguageChanged(const QString& language);
    void TransitionMsChanged(int ms);
    void AdaptationStrengthChanged(int percent);
    // SettingsNotSaved() took a new value.
    void SettingsNotSavedChanged(const QString& reason);

private:
    void NoteColorMode();
    // What the keepers report, as the panel shows and tells it.
    void FirstReadingTaken(const SensorReading& sensor, const SensorReading& used);
    void KeepersChanged();
    // The mode in force as every display takes it.
    KeptDisplayMode ModeForDisplays() const;

    int32_t announcedColorMode_ = 0;
    QString currentLanguage_;
    StatusTexts statusTexts_;
    PanelTexts panelTexts_;

    void CreateControls();
    void CreateColorModeTab();
    void CreateDiagnosticsPage();
    void CreateSystemTab();
    void CreateKeptDisplaysPicker();
    // The picker's items and the diagnostics page's identity and reading of
    // the display picked.
    void ShowKeptDisplays();
    void ShowPickedDisplay();
    void BindDesignEvents();
    void StartUp();
    TNotifyEvent Handler(void (TLumenToneKeeperFrame::*member)(QObject*));
    TCheckBox* PresetCheckBox(int luxGroup) const;
    TComboBox* PresetComboBox(int luxGroup) const;
    void ShowPresetRowOfColorMode();
    // The diagnostics edits show `reading`.
    void ShowReading(const SensorReading& reading);

    // Every kept display's writes, kept across restarts; lives longer than
    // the keepers that count into it.
    std::unique_ptr<WriteCountStore> writeCounts_;
    DisplayKeepers* keepers_ = nullptr;
    // What the first display's status last told, so that each change is
    // announced once.
    KeptDisplayStatus firstShown_;
    bool firstShownKept_ = false;
    // The white level of the gain computation, as the "White" edit gives it.
    int WhiteLevel() const;
    // Writes ColorMode; a failed write is reported, never undoes the mode.
    void StoreColorMode();

    // Gentle changes (LumenToneKeeperFrameFades): the fade time and strength
    // controls, and their settings handed to the keepers.
    void CreateGentleChangeControls();
    void RestoreGentleChangeSettings();
    void LocalizeGentleChangeControls();
    void ShowGentleChangeSettings();
    void FadeTimeComboBoxChange();
    void StrengthSliderChange();

    int transitionMs_ = 0;
    int adaptationStrength_ = 100;
    int dailyWriteBudget_ = 0;
    // Settings writes. A choice that cannot be saved stays in force (the
    // file keeps it pending until it can be saved) and is told, without
    // waiting for anyone, in the box of its kind; during start-up all
    // failures are told once, by ShowStartUpNotices.
    enum class StoredChoice { ColorMode, Other };
    void StoreChoice(StoredChoice kind, const std::function<void()>& write);
    // `kinds`: the StoredChoice of each choice told for the first time.
    void NoteSettingsNotSaved(const QString& reason, const QList<int>& kinds = {});

    bool startingUp_ = true;
    QString settingsNotSaved_;
    QString notSavedAtStart_;  // the first reason of the start-up, told once
    bool autoStartFailedAtStart_ = false;
    NoticeBox cannotBeSavedBox_;
    NoticeBox colorModeNotSavedBox_;
    NoticeBox choiceNotSavedBox_;
};
