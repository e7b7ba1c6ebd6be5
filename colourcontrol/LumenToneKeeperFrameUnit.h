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
#include "ComboBox.h"
#include "ComponentList.h"
#include "Dialogs.h"
#include "DisplayPresence.h"
#include "FurtherDisplays.h"
#include "Image.h"
#include "IniFile.h"
#include "KeptDisplayRules.h"
#include "Label.h"
#include "LabeledEdit.h"
#include "MatrixFade.h"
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

class QComboBox;
class QLabel;
class QSlider;

// Program-wide state of the colour mode control (one control panel exists).
// 1 while AutoColorMode runs.
extern int32_t AutoLoopDepth;
// Debounce state of the first display (KeptDisplayRules.h).
extern int32_t DebounceCounter;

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
// stops the monitor link. Controls and handlers are public, as the main
// window binds and drives them.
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
    // Looks at the display in manual and disabled mode (PresenceTimerTimer);
    // runs from the first mode start on. Not a designed component.
    TTimer* PresenceTimer = nullptr;
    // With several displays kept: which they are, and the one whose identity
    // and last reading the diagnostics page shows (the first at start). Not
    // designed components; hidden while one display is kept.
    QLabel* KeptDisplaysLabel = nullptr;
    TComboBox* KeptDisplaysComboBox = nullptr;
    TLabeledEdit* KeptReadingLabeledEdit = nullptr;
    // Writes the next step of a fade when it is due (FadeTimerTimer). Not a
    // designed component, nor are the fade time and strength controls.
    TTimer* FadeTimer = nullptr;
    QLabel* FadeTimeLabel = nullptr;
    TComboBox* FadeTimeComboBox = nullptr;
    QLabel* StrengthLabel = nullptr;
    QSlider* StrengthSlider = nullptr;
    QLabel* StrengthValueLabel = nullptr;

    std::unique_ptr<IniFile> UserSettingsIniFile;
    std::unique_ptr<IniFile> LanguageIniFile;
    SensorReading AmbientReading;
    SensorReading ReferenceReading;
    std::unique_ptr<GainMatrix> Gains;
    // Bits 0-3 the mode (0 automatic, 1 manual, 2 disabled, other values act
    // as disabled), bits 4-7 the preset code (5 x lux group + illuminant).
    int32_t ColorMode = 0;
    bool AutoStartChecked = false;

    // Start-up and the display check.
    int CheckIfMonitorIsValid();

    // The displays changed (hot-plug) or the machine resumed: the display is
    // looked for afresh soon and gets the current mode's matrix again.
    void DisplaysChanged();
    void SystemResumed();
    // Manual and disabled mode: one cheap probe at most every few seconds;
    // a display that stopped answering is looked for (enumerated again) at
    // the same pace, and gets the mode's matrix when it answers again.
    void PresenceTimerTimer(QObject* Sender);

    // Settings, language, start at login.
    QString GetPublicDocumentsDirectory();
    void UpdateUserSettingsByPreviousSettings(QObject* Sender);
    void UpdateInterfaceByPreviousLanguage(QObject* Owner);
    void UpdateInterfaceByLanguage(QObject* Sender, const QString& Language);
    void LanguageComboBoxChange(QObject* Sender);
    void AutoStartCheckBoxClick(QObject* Sender);
    void CheckForUpdateButtonClick(QObject* Sender);
    void HelpButtonClick(QObject* Sender);

    // Automatic mode.
    void AutoChangeColorStartTimerTimer(QObject* Sender);
    void AutoColorMode(QObject* Sender);
    // 0, or -1 when a read of the sensor failed (its values are shown all the same).
    int32_t GetAndUpdateAmbientSensorValue();
    int CheckIfAmbientLightIsOverThreshold();

    // Gain computation.
    void GetRGBGainButtonClick(QObject* Sender);
    int SetRGBGainButtonClick();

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
    // interface). The display is present from a start-up that selected one
    // while it answers what it is sent and the probes; it is missing once it
    // answered nothing for DisplayPresence::GoneAfter, until it (or another
    // Velk display) answers again. Transfers the program's end cuts short
    // change nothing.
    bool DisplayPresent() const;
    // The display answers, but its last sensor reading did not come in whole.
    bool SensorFault() const { return presence_.SensorFault(); }
    // The last reading of the automatic loop whose four channels all came in,
    // as the sensor gave them (a preset applied meanwhile leaves it out).
    const std::optional<SensorReading>& LastCompleteReading() const { return lastCompleteReading_; }
    // The last matrix that went to the display, and when (steady clock).
    const std::optional<GainMatrix>& LastMatrixSent() const { return lastMatrixSent_; }
    std::optional<std::chrono::steady_clock::time_point> LastMatrixSentAt() const { return lastMatrixSentAt_; }
    // The interface language in use and its tooltip and notice texts.
    const QString& CurrentLanguage() const { return currentLanguage_; }
    const StatusTexts& CurrentStatusTexts() const { return statusTexts_; }
    // Sets the hidden brightness bar to `value` (0 to 255) and sends it as its
    // change does; the write's status (0 sent). Every further kept display
    // gets it too, from its own thread.
    int32_t SetBrightness(int value);
    // Why the choices in force are not all in the settings file ("Unable to
    // write to <path> (<why>)"); empty when they are.
    const QString& SettingsNotSaved() const { return settingsNotSaved_; }
    // Writes "LastUpdateCheckTime"; a failed write is told as a choice not saved.
    void StoreLastUpdateCheckTime(const QDateTime& now);
    // Tells, once, what the start-up could not save or set (start at login).
    // Its boxes must not hold up the start or a signal to end it, so the
    // main window calls this from its start-up step, in the event loop.
    void ShowStartUpNotices();

    // The brightness of kept display `display` alone (0 the first): the
    // first's write status; for a further display 0 when it is handed to its
    // thread while the display answers, else -1.
    int32_t SetBrightnessOf(size_t display, int value);

    // Every kept display: first the one the panel's own loop keeps (its
    // identity, readings and matrices are the panel's values), then each
    // further Velk display, kept on a thread of its own.
    std::vector<KeptDisplayStatus> KeptDisplays() const;
    const KeptDisplayIdentity& FirstDisplayIdentity() const { return firstIdentity_; }
    FurtherDisplays& Further() { return *furtherDisplays_; }

    // Gentle changes: the fade time of every matrix after the first one
    // (milliseconds, 0 jumps) and how much of the automatic adaptation the
    // display gets (percent). A value out of range changes and stores
    // nothing (false); otherwise it is stored and applied at once.
    int TransitionMs() const { return transitionMs_; }
    int AdaptationStrength() const { return adaptationStrength_; }
    bool SetTransitionMs(int ms);
    bool SetAdaptationStrength(int percent);
    void FadeTimerTimer(QObject* Sender);

signals:
    // Emitted once on each change of DisplayPresent().
    void DisplayPresenceChanged(bool present);
    // Emitted once on each change of SensorFault().
    void SensorFaultChanged(bool fault);
    // Emitted after a new enumeration selected another display, or the same
    // one under another handle or identity: the identity edits show it.
    void DisplayIdentityChanged();
    void ReadingTaken(const SensorReading& reading);
    void MatrixSent(const GainMatrix& gains);
    // ColorMode took a new value (mode or preset).
    void ColorModeChanged(int32_t colorMode);
    // The list of kept displays or the status of a further one changed.
    void KeptDisplaysChanged();
    void LanguageChanged(const QString& language);
    void TransitionMsChanged(int ms);
    void AdaptationStrengthChanged(int percent);
    // SettingsNotSaved() took a new value.
    void SettingsNotSavedChanged(const QString& reason);

private:
    // A transfer to the selected display went through or failed.
    void NoteDisplayAnswer(bool answered);
    void NoteColorMode();
    void NoteCompleteReading(const SensorReading& reading);
    // What a reading told about the display and its sensor (`channelsRead`
    // of four came in).
    void NoteReading(bool complete, int channelsRead);
    // After a complete reading of the automatic loop: the debounce test, and
    // the gains when they are due.
    void FollowTheLight(QObject* Sender);
    int32_t SendBrightness();

    int32_t announcedColorMode_ = 0;
    std::optional<SensorReading> lastCompleteReading_;
    std::optional<GainMatrix> lastMatrixSent_;
    std::optional<std::chrono::steady_clock::time_point> lastMatrixSentAt_;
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
    void ShowDisplayIdentity();

    // Presence: the look at the display (probe, or a fresh enumeration), the
    // probe itself, and the resend of the current mode after a return.
    void LookAtDisplay();
    // Sets the presence timer to fire when the next look is due, not before.
    void SchedulePresenceLook(bool skipped);
    bool ProbeDisplay();
    bool SelectDisplayAgain();
    void NotePresence(bool answered);
    void ResendCurrentMode();

    DisplayPresence presence_;
    // The automatic mode owes the display a matrix computed from a reading
    // taken after it came back (or was found afresh).
    bool freshMatrixDue_ = false;

    // Further displays: found after the first in an enumeration, kept in
    // the mode the panel started last (none before the first mode start).
    std::vector<KeptDisplayIdentity> FindFurtherDisplays(const TMonitorTable& table) const;
    void ScanForFurtherDisplays();
    void KeepFurtherDisplaysIn(ColorModeKind kind);
    void KeepFurtherDisplaysGentle();
    // The white level of the gain computation, as the "White" edit gives it.
    int WhiteLevel() const;
    KeptDisplayIdentity firstIdentity_;
    FurtherDisplays* furtherDisplays_ = nullptr;
    std::optional<KeptDisplayMode> furtherMode_;
    // Whether the automatic gains were ever sent (a strength change re-sends them only then).
    bool matrixSent_ = false;
    // Counts the presets' writes of AmbientReading: one during a reading
    // mixes its values into the sensor's.
    uint32_t presetReadings_ = 0;
    // Whether the program set a brightness: sent again with the matrix.
    bool brightnessSet_ = false;
    // Writes ColorMode; a failed write is reported, never undoes the mode.
    void StoreColorMode();

    QString colorModeNotSaved_;  // the box still to be shown for a failed store

    // Gentle changes (LumenToneKeeperFrameFades): every matrix a mode writes
    // is aimed at through fade_, whose due steps go out from the loop's waits
    // and from FadeTimer, never inside another transfer.
    void CreateGentleChangeControls();
    void RestoreGentleChangeSettings();
    void LocalizeGentleChangeControls();
    void ShowGentleChangeSettings();
    void FadeTimeComboBoxChange();
    void StrengthSliderChange();
    void AimAtMatrix(const GainMatrix& target);
    void WriteDueFadeStep();
    void ScheduleFadeStep();
    // PumpedDelay(ms) for the automatic loop: due steps go out inside it.
    void FadingDelay(uint32_t ms);

    MatrixFade fade_{0};  // paced by the link once the panel starts up
    int transitionMs_ = 0;
    int adaptationStrength_ = 100;
    // PumpedDelayDepth inside the automatic loop's own wait (FadingDelay),
    // where the timer may write; -1 outside it.
    int32_t fadingWaitDepth_ = -1;
    // Settings writes. A failed one keeps the choice in force (the file keeps
    // it in memory) and is told, without waiting for anyone, in the box of
    // its kind; during start-up all failures are told once, by
    // ShowStartUpNotices.
    enum class StoredChoice { ColorMode, Other };
    void StoreChoice(StoredChoice kind, const std::function<void()>& write);
    void NoteSettingsNotSaved(const QString& reason);

    bool startingUp_ = true;
    QString settingsNotSaved_;
    QString notSavedAtStart_;  // the first reason of the start-up, told once
    bool autoStartFailedAtStart_ = false;
    NoticeBox cannotBeSavedBox_;
    NoticeBox colorModeNotSavedBox_;
    NoticeBox choiceNotSavedBox_;
};
