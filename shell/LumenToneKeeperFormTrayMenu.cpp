// The main window's tray menu: its items, captions and check marks, and the
// forwarders bound to the panel's mode and preset controls.
#include <QMenu>
#include <QRadioButton>

#include "LumenToneKeeperFormUnit.h"
#include "ProgramTexts.h"

namespace {

// Preset codes (5 x lux group + illuminant) of the nine preset items.
constexpr int LuxGroups = 3;
// Columns of the preset table, in the order A, D50, D65.
constexpr int Illuminants = 3;

// The mode, lux and preset items carry check marks, so Qt flips the mark of
// a clicked item before `triggered`; only UpdatePopUpMenuItem may set marks,
// so the flip is undone first, before the item's command runs.
void KeepCheckMarkOnClick(QAction* item) {
    item->setCheckable(true);
    item->setChecked(false);
    // Example: clicking a marked item makes Qt unmark it and emit triggered(false), and the
    // handler sets the mark again. setChecked does not emit triggered, so this cannot loop.
    QObject::connect(item, &QAction::triggered, item, [item](bool checked) { item->setChecked(!checked); });
}

}  // namespace

// Adds one item and binds it to a member function of the form, which receives the item as its
// Sender. A null `click` gives an item without a command.
QAction* TLumenToneKeeperForm::AddItem(QMenu* menu, const char* name, const QString& caption,
                                       void (TLumenToneKeeperForm::*click)(QObject*), ItemMark mark) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    // Must stay ahead of the connect below: Qt calls slots in the order they were connected, and
    // the mark has to be restored before the command runs and possibly changes the mode.
    if (mark == ItemMark::Checkable) KeepCheckMarkOnClick(item);
    if (click)
        connect(item, &QAction::triggered, this, [this, item, click] { RunGuarded([&] { (this->*click)(item); }); });
    return item;
}

// Returns the submenu for adding further items, and hands out through `item` the action that
// stands for it in the parent menu, because caption, object name and check mark belong to that
// action. No command is bound here.
QMenu* TLumenToneKeeperForm::AddSubmenu(QMenu* menu, const char* name, const QString& caption, QAction** item) {
    QMenu* submenu = menu->addMenu(caption);
    submenu->setLayoutDirection(Qt::LeftToRight);
    *item = submenu->menuAction();
    (*item)->setObjectName(QLatin1String(name));
    KeepCheckMarkOnClick(*item);
    return submenu;
}

// Builds the whole menu once. The captions of the mode items and of the commands last until
// UpdatePopUpMenuItem replaces them with the panel's texts; the lux and illuminant captions are
// not touched again.
void TLumenToneKeeperForm::CreateTrayMenu() {
    TrayIconPopupMenu = new QMenu(this);
    TrayIconPopupMenu->setObjectName(QStringLiteral("TrayIconPopupMenu"));
    TrayIconPopupMenu->setLayoutDirection(Qt::LeftToRight);
    // Captions and marks are brought up to date just before the menu opens, so a mode or preset
    // chosen in the window in the meantime shows correctly.
    connect(TrayIconPopupMenu, &QMenu::aboutToShow, this,
            [this] { RunGuarded([&] { TrayIconPopupMenuPopup(TrayIconPopupMenu); }); });

    QMenu* menu = TrayIconPopupMenu;
    AutoChangeColorMenuItem = AddItem(menu, "AutoChangeColorMenuItem", QStringLiteral("Auto-change olor"),
                                      &TLumenToneKeeperForm::AutoChangeColorMenuItemClick);
    // AddSubmenu fills ManualChangeColorMenuItem, so this has to run before the connect that uses
    // it.
    QMenu* manual = AddSubmenu(menu, "ManualChangeColorMenuItem", QStringLiteral("Manual-change color"),
                               &ManualChangeColorMenuItem);
    connect(ManualChangeColorMenuItem, &QAction::triggered, this,
            [this] { RunGuarded([&] { ManualChangeColorMenuItemClick(ManualChangeColorMenuItem); }); });

    QMenu* lux1 = AddSubmenu(manual, "Lux1MenuItem", QStringLiteral("1Lux"), &Lux1MenuItem);
    Lux1AMenuItem = AddItem(lux1, "Lux1AMenuItem", QStringLiteral("A"), &TLumenToneKeeperForm::Lux1AMenuItemClick);
    Lux1D50MenuItem =
        AddItem(lux1, "Lux1D50MenuItem", QStringLiteral("D50"), &TLumenToneKeeperForm::Lux1D50MenuItemClick);
    Lux1D65MenuItem =
        AddItem(lux1, "Lux1D65MenuItem", QStringLiteral("D65"), &TLumenToneKeeperForm::Lux1D65MenuItemClick);
    QMenu* lux64 = AddSubmenu(manual, "Lux64MenuItem", QStringLiteral("64Lux"), &Lux64MenuItem);
    Lux64AMenuItem = AddItem(lux64, "Lux64AMenuItem", QStringLiteral("A"), &TLumenToneKeeperForm::Lux64AMenuItemClick);
    Lux64D50MenuItem =
        AddItem(lux64, "Lux64D50MenuItem", QStringLiteral("D50"), &TLumenToneKeeperForm::Lux64D50MenuItemClick);
    Lux64D65MenuItem =
        AddItem(lux64, "Lux64D65MenuItem", QStringLiteral("D65"), &TLumenToneKeeperForm::Lux64D65MenuItemClick);
    QMenu* lux350 = AddSubmenu(manual, "Lux350MenuItem", QStringLiteral("350Lux"), &Lux350MenuItem);
    Lux350AMenuItem =
        AddItem(lux350, "Lux350AMenuItem", QStringLiteral("A"), &TLumenToneKeeperForm::Lux350AMenuItemClick);
    Lux350D50MenuItem =
        AddItem(lux350, "Lux350D50MenuItem", QStringLiteral("D50"), &TLumenToneKeeperForm::Lux350D50MenuItemClick);
    Lux350D65MenuItem =
        AddItem(lux350, "Lux350D65MenuItem", QStringLiteral("D65"), &TLumenToneKeeperForm::Lux350D65MenuItemClick);

    DisableMenuItem =
        AddItem(menu, "DisableMenuItem", QStringLiteral("Disable"), &TLumenToneKeeperForm::DisableMenuItemClick);
    N1 = menu->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    // Commands, never checked: as check items the D-Bus menu's hosts would
    // draw an empty box beside them.
    HelpMenuItem =
        AddItem(menu, "HelpMenuItem", QStringLiteral("Help"), &TLumenToneKeeperForm::HelpMenuItemClick, ItemMark::None);
    CheckForUpdateMenuItem = AddItem(menu, "CheckForUpdateMenuItem", QStringLiteral("Check for update"),
                                     &TLumenToneKeeperForm::CheckForUpdateMenuItemClick, ItemMark::None);
    // The item stays in the menu, disabled and hidden. UpdatePopUpMenuItem still renews its
    // caption but does not show it.
    CheckForUpdateMenuItem->setEnabled(false);
    CheckForUpdateMenuItem->setVisible(false);
    CloseMenuItem = AddItem(menu, "CloseMenuItem", QStringLiteral("Exit"), &TLumenToneKeeperForm::CloseMenuItemClick,
                            ItemMark::None);
}

// Copies the panel's state into the menu: captions first, then the marks. It changes nothing on
// the panel, and setting marks here does not run the items' commands, as those hang on triggered.
void TLumenToneKeeperForm::UpdatePopUpMenuItem() {
    TLumenToneKeeperFrame* frame = LumenToneKeeperFrame1;
    TRadioGroup* modes = frame->ColorChangeRadioGroup;
    // Relies on the order of the radio group: 0 automatic, 1 manual, 2 disabled.
    AutoChangeColorMenuItem->setText(modes->Item(0));
    ManualChangeColorMenuItem->setText(modes->Item(1));
    DisableMenuItem->setText(modes->Item(2));
    HelpMenuItem->setText(frame->HelpButton->Caption());
    CheckForUpdateMenuItem->setText(frame->CheckForUpdateButton->Caption());
    CloseMenuItem->setText(MessageTable[4]);

    // All three modes are unmarked first, so each branch below has just one mark to set.
    AutoChangeColorMenuItem->setChecked(false);
    ManualChangeColorMenuItem->setChecked(false);
    DisableMenuItem->setChecked(false);

    const ColorModeKind mode = frame->ColorMode.Kind();
    if (mode == ColorModeKind::Automatic) {
        AutoChangeColorMenuItem->setChecked(true);
    } else if (mode == ColorModeKind::Manual) {
        ManualChangeColorMenuItem->setChecked(true);
        // Both tables must follow the group and illuminant order that PresetNumberOf expects. For
        // instance Lux64D50MenuItem sits at [1][1] and its click chooses preset 5, so
        // PresetNumberOf(1, 1) has to give 5 for the mark to land on the clicked item.
        QAction* const luxItems[LuxGroups] = {Lux1MenuItem, Lux64MenuItem, Lux350MenuItem};
        QAction* const presetItems[LuxGroups][Illuminants] = {{Lux1AMenuItem, Lux1D50MenuItem, Lux1D65MenuItem},
                                                              {Lux64AMenuItem, Lux64D50MenuItem, Lux64D65MenuItem},
                                                              {Lux350AMenuItem, Lux350D50MenuItem, Lux350D65MenuItem}};
        const int preset = frame->ColorMode.PresetNumberInForce();
        for (int group = 0; group < LuxGroups; ++group) {
            // The group starts unmarked and gets its mark back only if one of its illuminants is
            // the preset in force, so the path to the chosen preset is marked on both levels. If
            // no number matches, no group is marked.
            luxItems[group]->setChecked(false);
            for (int illuminant = 0; illuminant < Illuminants; ++illuminant) {
                const bool chosen = preset == PresetNumberOf(group, illuminant);
                presetItems[group][illuminant]->setChecked(chosen);
                if (chosen) luxItems[group]->setChecked(true);
            }
        }
    } else if (frame->ColorMode.ModeBits() == 2) {
        // Needs the mode bits to be exactly 2; in any other remaining state none of the three mode
        // items is marked.
        DisableMenuItem->setChecked(true);
    }
}

void TLumenToneKeeperForm::TrayIconPopupMenuPopup(QObject* Sender) {
    Q_UNUSED(Sender);
    UpdatePopUpMenuItem();
}

void TLumenToneKeeperForm::AutoChangeColorMenuItemClick(QObject* Sender) {
    Q_UNUSED(Sender);
    LumenToneKeeperFrame1->ChooseMode(ColorModeKind::Automatic);
    // Comes after the mode change, because it looks up the radio button that is selected by then.
    FocusChosenMode();
}

void TLumenToneKeeperForm::ManualChangeColorMenuItemClick(QObject* Sender) {
    Q_UNUSED(Sender);  // the item only opens its submenu
}

void TLumenToneKeeperForm::DisableMenuItemClick(QObject* Sender) {
    Q_UNUSED(Sender);
    LumenToneKeeperFrame1->ChooseMode(ColorModeKind::Disabled);
    FocusChosenMode();
}

// Common path of the nine preset items; the focus follows once the preset is chosen.
void TLumenToneKeeperForm::SelectPreset(int number) {
    LumenToneKeeperFrame1->ChoosePreset(number);
    FocusChosenMode();
}

// The numbers run through the illuminants within each lux group, 3 * group + illuminant + 1 with
// both counted from 0: 350 lux with D50 is 3 * 2 + 1 + 1 = 8. Reordering the items means changing
// these numbers and the tables in UpdatePopUpMenuItem together.
void TLumenToneKeeperForm::Lux1AMenuItemClick(QObject*) { SelectPreset(1); }
void TLumenToneKeeperForm::Lux1D50MenuItemClick(QObject*) { SelectPreset(2); }
void TLumenToneKeeperForm::Lux1D65MenuItemClick(QObject*) { SelectPreset(3); }
void TLumenToneKeeperForm::Lux64AMenuItemClick(QObject*) { SelectPreset(4); }
void TLumenToneKeeperForm::Lux64D50MenuItemClick(QObject*) { SelectPreset(5); }
void TLumenToneKeeperForm::Lux64D65MenuItemClick(QObject*) { SelectPreset(6); }
void TLumenToneKeeperForm::Lux350AMenuItemClick(QObject*) { SelectPreset(7); }
void TLumenToneKeeperForm::Lux350D50MenuItemClick(QObject*) { SelectPreset(8); }
void TLumenToneKeeperForm::Lux350D65MenuItemClick(QObject*) { SelectPreset(9); }

// Runs the handler of the panel's own button, so menu and button cannot drift apart.
void TLumenToneKeeperForm::HelpMenuItemClick(QObject* Sender) { LumenToneKeeperFrame1->HelpButtonClick(Sender); }

void TLumenToneKeeperForm::CheckForUpdateMenuItemClick(QObject* Sender) {
    LumenToneKeeperFrame1->CheckForUpdateButtonClick(Sender);
}

void TLumenToneKeeperForm::CloseMenuItemClick(QObject* Sender) {
    Q_UNUSED(Sender);
    EndProgram();
    CloseMainWindow();
}

void TLumenToneKeeperForm::LumenToneKeeperFrame1ColorChangeRadioGroupClick(QObject* Sender) {
    // The panel handles the click first, and the focus then goes to the button selected
    // afterwards.
    LumenToneKeeperFrame1->ColorChangeRadioGroupClick(Sender);
    FocusChosenMode();
}

// Moves the keyboard focus to the radio button of the selected mode, if it can take it.
void TLumenToneKeeperForm::FocusChosenMode() {
    TRadioGroup* modes = LumenToneKeeperFrame1->ColorChangeRadioGroup;
    // Button i is taken to belong to item i, which holds as long as the radio buttons are direct
    // children of the group, created in item order.
    const QList<QRadioButton*> buttons = modes->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    const int index = modes->ItemIndex();
    // Covers a negative index, when nothing is selected, as well as a group with fewer buttons
    // than the index asks for.
    if (index < 0 || index >= buttons.size()) return;
    QRadioButton* selected = buttons[index];
    // isVisible/isEnabled hold only when every control up to the window does.
    if (selected->isVisible() && selected->isEnabled() && selected->focusPolicy() != Qt::NoFocus) selected->setFocus();
}

void TLumenToneKeeperForm::LumenToneKeeperFrame1ManualChangeCheckBoxClick(QObject* Sender) {
    LumenToneKeeperFrame1->ManualChangeColorCheckBoxClick(Sender);
}

// The check box and combo box forwarders only pass the event to the panel; unlike the mode's
// forwarder they leave the focus on the control in use.
void TLumenToneKeeperForm::LumenToneKeeperFrame1Lux1ComboBoxChange(QObject* Sender) {
    LumenToneKeeperFrame1->Lux1ComboBoxChange(Sender);
}
void TLumenToneKeeperForm::LumenToneKeeperFrame1Lux64ComboBoxChange(QObject* Sender) {
    LumenToneKeeperFrame1->Lux64ComboBoxChange(Sender);
}
void TLumenToneKeeperForm::LumenToneKeeperFrame1Lux350ComboBoxChange(QObject* Sender) {
    LumenToneKeeperFrame1->Lux350ComboBoxChange(Sender);
}
