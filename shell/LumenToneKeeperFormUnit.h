#pragma once

#include <QSystemTrayIcon>
#include <QWidget>
#include <chrono>
#include <cstdint>

#include "LumenToneKeeperFrameUnit.h"
#include "Timer.h"

class QAction;
class QMenu;
class WindowTitleWatch;

// The main window: it carries the control panel, owns the tray icon with its
// menu and the two start-up timers, and is hidden in the tray almost all the
// time. Its native window exists, titled "Velk - Lumen Tone Keeper", from
// creation on, so a second copy of the program finds it.
class TLumenToneKeeperForm : public QWidget {
    Q_OBJECT
public:
    // `splashTime`: how long the splash stays up (tests shorten it).
    explicit TLumenToneKeeperForm(QWidget* Owner = nullptr,
                                  std::chrono::milliseconds splashTime = std::chrono::milliseconds(2500));
    ~TLumenToneKeeperForm() override;

    TLumenToneKeeperFrame* LumenToneKeeperFrame1 = nullptr;
    QSystemTrayIcon* LumenToneKeeperCTrayIcon = nullptr;
    QMenu* TrayIconPopupMenu = nullptr;
    QAction* AutoChangeColorMenuItem = nullptr;
    QAction* ManualChangeColorMenuItem = nullptr;
    QAction* Lux1MenuItem = nullptr;
    QAction* Lux1AMenuItem = nullptr;
    QAction* Lux1D50MenuItem = nullptr;
    QAction* Lux1D65MenuItem = nullptr;
    QAction* Lux64MenuItem = nullptr;
    QAction* Lux64AMenuItem = nullptr;
    QAction* Lux64D50MenuItem = nullptr;
    QAction* Lux64D65MenuItem = nullptr;
    QAction* Lux350MenuItem = nullptr;
    QAction* Lux350AMenuItem = nullptr;
    QAction* Lux350D50MenuItem = nullptr;
    QAction* Lux350D65MenuItem = nullptr;
    QAction* DisableMenuItem = nullptr;
    QAction* N1 = nullptr;
    QAction* HelpMenuItem = nullptr;
    QAction* CheckForUpdateMenuItem = nullptr;
    QAction* CloseMenuItem = nullptr;
    TTimer* AutoMinizeTimer = nullptr;
    TTimer* AutoCheckBlackListTimer = nullptr;
    // Tells when the black-listed program's window appears; while it
    // watches, the black-list timer stays off.
    WindowTitleWatch* BlackListWatch = nullptr;

    void GoHide();
    // A window command by its Windows values; true when it was taken (the
    // window hid into the tray), false when it goes on to the window.
    bool WndProc(uint32_t message, uintptr_t wParam);
    void LumenToneKeeperCTrayIconRestore(QObject* Sender);
    // The tray icon's activation: the restore, by the kind of tray.
    void TrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void AutoMinizeTimerTimer(QObject* Sender);
    void AutoCheckBlackListTimerTimer(QObject* Sender);

    // The tray menu.
    void UpdatePopUpMenuItem();
    void TrayIconPopupMenuPopup(QObject* Sender);
    void AutoChangeColorMenuItemClick(QObject* Sender);
    void ManualChangeColorMenuItemClick(QObject* Sender);
    void Lux1AMenuItemClick(QObject* Sender);
    void Lux1D50MenuItemClick(QObject* Sender);
    void Lux1D65MenuItemClick(QObject* Sender);
    void Lux64AMenuItemClick(QObject* Sender);
    void Lux64D50MenuItemClick(QObject* Sender);
    void Lux64D65MenuItemClick(QObject* Sender);
    void Lux350AMenuItemClick(QObject* Sender);
    void Lux350D50MenuItemClick(QObject* Sender);
    void Lux350D65MenuItemClick(QObject* Sender);
    void DisableMenuItemClick(QObject* Sender);
    void HelpMenuItemClick(QObject* Sender);
    void CheckForUpdateMenuItemClick(QObject* Sender);
    void CloseMenuItemClick(QObject* Sender);

    // Forwarders bound to the panel's mode and preset controls.
    void LumenToneKeeperFrame1ColorChangeRadioGroupClick(QObject* Sender);
    void LumenToneKeeperFrame1ManualChangeCheckBoxClick(QObject* Sender);
    void LumenToneKeeperFrame1Lux1ComboBoxChange(QObject* Sender);
    void LumenToneKeeperFrame1Lux64ComboBoxChange(QObject* Sender);
    void LumenToneKeeperFrame1Lux350ComboBoxChange(QObject* Sender);

    // Whether the desktop has a notification area (tests replace it).
    using TrayAvailability = bool (*)();
    static TrayAvailability SystemTrayAvailable;
    // Whether the tray icon is a StatusNotifierItem (tests replace it).
    static TrayAvailability StatusNotifierTray;
    // Ends the process at once with status 0 (tests replace it).
    using ProcessExit = void (*)();
    static ProcessExit EndProcessAtOnce;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateComponents();
    void CreateTrayMenu();
    void BindPanelForwarders();
    void WatchDisplaysAndSleep();
    void ShowSplash(std::chrono::milliseconds splashTime);
    // The tray's choices go to the panel's own operations; the chosen mode
    // then takes the focus, as a click on it would.
    void SelectPreset(int number);
    void FocusChosenMode();
    void CloseMainWindow();
    void EndProgram();
    void ShowInsteadOfHiding();
    // Whether an item carries a check mark (the modes and presets) or is a
    // plain command.
    enum class ItemMark { Checkable, None };
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                     void (TLumenToneKeeperForm::*click)(QObject*), ItemMark mark = ItemMark::Checkable);
    QMenu* AddSubmenu(QMenu* menu, const char* name, const QString& caption, QAction** item);

    bool statusNotifierTray_ = false;
    bool closing_ = false;
    bool hiding_ = false;
};

// The application's main window, set when the program creates it.
extern TLumenToneKeeperForm* LumenToneKeeperForm;
