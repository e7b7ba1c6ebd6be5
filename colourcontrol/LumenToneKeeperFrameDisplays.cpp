// Every Velk display is kept by its own keeper (DisplayKeepers): the window
// lists them and shows the picked one's identity and reading; the displays
// are looked for again when they change.
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QString>
#include <QTimer>
#include <algorithm>

#include "Edidclass.h"
#include "GainScale.h"
#include "LinkClock.h"
#include "LinkTimes.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"

// Builds the display picker and its read-only edits, fills them, and turns EDID bytes into the
// identity, label and write-count key of a display. The picker's index is used directly as an
// index into KeptDisplays(), so both must keep the same order. A change of displays or language
// goes through ShowKeptDisplays, which refreshes the list and ends in ShowPickedDisplay; a new
// reading or another pick goes straight to ShowPickedDisplay. The widgets must be created here
// before either of those runs.
void TLumenToneKeeperFrame::CreateKeptDisplaysPicker() {
    KeptDisplaysLabel = new QLabel(ColorModePanel);
    KeptDisplaysLabel->setObjectName(QStringLiteral("KeptDisplaysLabel"));
    // Between the mode choice and the fade time.
    KeptDisplaysLabel->setGeometry(24, 156, 240, 20);
    KeptDisplaysComboBox = new TComboBox(ColorModePanel, TComboBoxStyle::csDropDownList);
    KeptDisplaysComboBox->setObjectName(QStringLiteral("KeptDisplaysComboBox"));
    KeptDisplaysComboBox->setGeometry(24, 176, 240, 26);
    // The label names the list for screen readers and gives it a mnemonic.
    KeptDisplaysLabel->setBuddy(KeptDisplaysComboBox);
    // Hidden until ShowKeptDisplays finds more than one display to choose from.
    KeptDisplaysLabel->setVisible(false);
    KeptDisplaysComboBox->setVisible(false);
    KeptReadingLabeledEdit = new TLabeledEdit(DebugTabSheet);
    KeptReadingLabeledEdit->setObjectName(QStringLiteral("KeptReadingLabeledEdit"));
    KeptReadingLabeledEdit->setGeometry(10, 290, 85, 42);
    KeptReadingLabeledEdit->EditLabel()->setText(QStringLiteral("R G B W"));
    KeptReadingLabeledEdit->SetReadOnly(true);
    KeptWritesLabeledEdit = new TLabeledEdit(DebugTabSheet);
    KeptWritesLabeledEdit->setObjectName(QStringLiteral("KeptWritesLabeledEdit"));
    KeptWritesLabeledEdit->setGeometry(105, 290, 160, 42);
    KeptWritesLabeledEdit->EditLabel()->setText(QStringLiteral("Writes today / in all"));
    KeptWritesLabeledEdit->SetReadOnly(true);
    connect(KeptDisplaysComboBox, &QComboBox::currentIndexChanged, this, [this] { ShowPickedDisplay(); });
    connect(this, &TLumenToneKeeperFrame::KeptDisplaysChanged, this, &TLumenToneKeeperFrame::ShowKeptDisplays);
    connect(this, &TLumenToneKeeperFrame::ReadingTaken, this, &TLumenToneKeeperFrame::ShowPickedDisplay);
    connect(this, &TLumenToneKeeperFrame::LanguageChanged, this, &TLumenToneKeeperFrame::ShowKeptDisplays);
}

void TLumenToneKeeperFrame::ShowKeptDisplays() {
    const std::vector<KeptDisplayStatus>& displays = KeptDisplays();
    QStringList items;
    for (const KeptDisplayStatus& display : displays) items << DisplayLabel(display.identity);
    const bool several = displays.size() > 1;
    KeptDisplaysLabel->setText(statusTexts_.keptDisplays);
    // The list is rebuilt only when its labels differ, so a change that leaves them alone does not
    // disturb the selection.
    QStringList shown;
    for (int i = 0; i < KeptDisplaysComboBox->count(); ++i) shown << KeptDisplaysComboBox->itemText(i);
    if (shown != items) {
        // The pick is carried over by position. With index 2 picked and only two items left, 2 < 2
        // fails and the first is picked; an empty list's -1 counts as 0.
        const int picked = std::max(KeptDisplaysComboBox->currentIndex(), 0);
        // Clearing and refilling would otherwise emit currentIndexChanged and run
        // ShowPickedDisplay on a half-built list.
        const QSignalBlocker quiet(KeptDisplaysComboBox);
        KeptDisplaysComboBox->clear();
        KeptDisplaysComboBox->addItems(items);
        KeptDisplaysComboBox->setCurrentIndex(picked < int(items.size()) ? picked : 0);
    }
    KeptDisplaysLabel->setVisible(several);
    KeptDisplaysComboBox->setVisible(several);
    // Needed even when the labels are unchanged, because the counts or the reading behind them may
    // have changed.
    ShowPickedDisplay();
}

void TLumenToneKeeperFrame::ShowPickedDisplay() {
    const std::vector<KeptDisplayStatus>& displays = KeptDisplays();
    const int picked = std::max(KeptDisplaysComboBox->currentIndex(), 0);
    // The index is already at least 0, so the cast cannot wrap; the bound covers an empty display
    // list and a picker still longer than it.
    const KeptDisplayStatus* shown = size_t(picked) < displays.size() ? &displays[size_t(picked)] : nullptr;
    // Without a kept display the identity edits show the start-up's EDID
    // (all zero when none was read).
    const KeptDisplayIdentity identity = shown ? shown->identity : IdentityOfDisplay(*MonitorEdid, -1);
    ManufactureLabeledEdit->SetText(identity.manufacturer);
    ProductCodeLabeledEdit->SetText(identity.productCode);
    MonitorNameLabeledEdit->SetText(identity.name);
    SerialNumberLabeledEdit->SetText(identity.serialNumber);
    const WriteCounts writes = shown ? shown->writes : WriteCounts{};
    KeptWritesLabeledEdit->SetText(
        QStringLiteral("%1 / %2").arg(writes.Today()).arg(writes.matrixInAll + writes.brightnessInAll));
    // Stays empty without a reading, so that a missing one is not mistaken for measured zeros.
    QString reading;
    if (shown && shown->reading) {
        const SensorReading& r = *shown->reading;
        reading = QStringLiteral("%1 %2 %3 %4").arg(r.red).arg(r.green).arg(r.blue).arg(r.white);
    }
    KeptReadingLabeledEdit->SetText(reading);
}

// A Velk display plugged in is kept once the burst of events has settled.
void TLumenToneKeeperFrame::DisplaysChanged() { keepers_->DisplaysChanged(); }

void TLumenToneKeeperFrame::SystemResumed() { keepers_->RequestCheck(); }

// The location joins the key only when there is no serial number: two such displays of one model
// are then told apart by where they are, while a display with a serial number keeps its key
// wherever it is connected.
WriteCountKey WriteCountKeyOf(const KeptDisplayIdentity& identity) {
    return {identity.manufacturer, identity.productCode, identity.serialNumber,
            identity.serialNumber.isEmpty() ? identity.where : QString()};
}

QString DisplayLabel(const KeptDisplayIdentity& identity) {
    // Both texts go in with one arg call, so a name that itself contains "%2" is left as it is.
    return QStringLiteral("%1 (%2)").arg(identity.name, identity.serialNumber);
}

// EDID texts hold one character per byte.
KeptDisplayIdentity IdentityOfDisplay(const TEDID& edid, int32_t handle) {
    KeptDisplayIdentity identity;
    identity.manufacturer = QString::fromLatin1(EdidManufacturer(edid));
    identity.productCode = QString::fromLatin1(EdidProductCode(edid));
    identity.name = QString::fromLatin1(EdidMonitorName(edid));
    identity.serialNumber = QString::fromLatin1(EdidSerialNumber(edid));
    identity.where = QString::fromStdString(DisplayLocation(handle));
    identity.handle = handle;
    // Takes exactly the first edid.length bytes, so length must not exceed what data holds.
    identity.edid.assign(edid.data, edid.data + edid.length);
    return identity;
}
