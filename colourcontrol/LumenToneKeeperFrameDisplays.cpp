// Every Velk display is kept: the first by the panel's own loop, each
// further one on a thread of its own (FurtherDisplays). The panel finds them,
// hands them the mode it starts, the brightness, and looks for them again
// when the displays change.
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QString>
#include <algorithm>

#include "DDCHelper.h"
#include "Edidclass.h"
#include "GainScale.h"
#include "LinkClock.h"
#include "LumenToneKeeperFrameUnit.h"
#include "MonitorChannel.h"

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
    KeptDisplaysLabel->setVisible(false);
    KeptDisplaysComboBox->setVisible(false);
    KeptReadingLabeledEdit = new TLabeledEdit(DebugTabSheet);
    KeptReadingLabeledEdit->setObjectName(QStringLiteral("KeptReadingLabeledEdit"));
    KeptReadingLabeledEdit->setGeometry(10, 290, 85, 42);
    KeptReadingLabeledEdit->EditLabel()->setText(QStringLiteral("R G B W"));
    KeptReadingLabeledEdit->SetReadOnly(true);
    connect(KeptDisplaysComboBox, &QComboBox::currentIndexChanged, this, [this] { ShowPickedDisplay(); });
    connect(this, &TLumenToneKeeperFrame::KeptDisplaysChanged, this, &TLumenToneKeeperFrame::ShowKeptDisplays);
    connect(this, &TLumenToneKeeperFrame::ReadingTaken, this, &TLumenToneKeeperFrame::ShowPickedDisplay);
    connect(this, &TLumenToneKeeperFrame::LanguageChanged, this, &TLumenToneKeeperFrame::ShowKeptDisplays);
}

void TLumenToneKeeperFrame::ShowKeptDisplays() {
    const std::vector<KeptDisplayStatus> displays = KeptDisplays();
    QStringList items;
    for (const KeptDisplayStatus& display : displays) items << DisplayLabel(display.identity);
    const bool several = displays.size() > 1;
    KeptDisplaysLabel->setText(statusTexts_.keptDisplays);
    QStringList shown;
    for (int i = 0; i < KeptDisplaysComboBox->count(); ++i) shown << KeptDisplaysComboBox->itemText(i);
    if (shown != items) {
        const int picked = std::max(KeptDisplaysComboBox->currentIndex(), 0);
        const QSignalBlocker quiet(KeptDisplaysComboBox);
        KeptDisplaysComboBox->clear();
        KeptDisplaysComboBox->addItems(items);
        KeptDisplaysComboBox->setCurrentIndex(picked < int(items.size()) ? picked : 0);
    }
    KeptDisplaysLabel->setVisible(several);
    KeptDisplaysComboBox->setVisible(several);
    ShowPickedDisplay();
}

void TLumenToneKeeperFrame::ShowPickedDisplay() {
    const std::vector<KeptDisplayStatus> displays = KeptDisplays();
    const int picked = KeptDisplaysComboBox->currentIndex();
    const KeptDisplayStatus* shown =
        picked > 0 && size_t(picked) < displays.size() ? &displays[size_t(picked)] : nullptr;
    const KeptDisplayIdentity& identity = shown ? shown->identity : firstIdentity_;
    ManufactureLabeledEdit->SetText(identity.manufacturer);
    ProductCodeLabeledEdit->SetText(identity.productCode);
    MonitorNameLabeledEdit->SetText(identity.name);
    SerialNumberLabeledEdit->SetText(identity.serialNumber);
    const std::optional<SensorReading>& reading = shown ? shown->reading : lastCompleteReading_;
    KeptReadingLabeledEdit->SetText(
        reading
            ? QStringLiteral("%1 %2 %3 %4").arg(reading->red).arg(reading->green).arg(reading->blue).arg(reading->white)
            : QString());
}

// The Velk displays after the selected one (those before it are of other
// makers: the selection read them).
std::vector<KeptDisplayIdentity> TLumenToneKeeperFrame::FindFurtherDisplays(const TMonitorTable& table) const {
    std::vector<KeptDisplayIdentity> found;
    if (table.selected < 0) return found;
    TEDID edid(DDCHELPER_EDID_SIZE);
    for (int32_t i = table.selected + 1; i < table.count && i < MonitorTableSlots; ++i) {
        ReadEdidAfresh(table.handles[i], edid);
        if (IsFurtherKeptDisplay(table, i, edid)) found.push_back(IdentityOfDisplay(edid, table.handles[i]));
    }
    return found;
}

// A further display went missing or the displays changed: where is each now?
void TLumenToneKeeperFrame::ScanForFurtherDisplays() {
    if (MessageBuffer == nullptr || LinkTrafficStopped()) return;
    TMonitorTable table;
    table.count = EnumerateDisplaysAgain(table.handles);
    TEDID edid(DDCHELPER_EDID_SIZE);
    table.selected = SelectSupportedMonitor(0, table.handles, table.count, &edid);
    // The first display's own look re-selects it; until then it is not kept twice.
    if (MonitorTable.selected >= 0)
        for (int32_t i = 0; i < table.count; ++i)
            if (table.handles[i] == MonitorTable.handles[MonitorTable.selected]) table.selected = i;
    furtherDisplays_->Update(FindFurtherDisplays(table), furtherMode_, CurrentLinkClock().TickCount(),
                             table.selected >= 0 ? table.handles[table.selected] : -1);
}

void TLumenToneKeeperFrame::KeepFurtherDisplaysIn(ColorModeKind kind) {
    KeptDisplayMode mode;
    mode.kind = kind;
    mode.matrix = *Gains;
    mode.whiteLevel = WhiteLevel();
    mode.strengthPercent = adaptationStrength_;
    mode.fadeMs = transitionMs_;
    furtherMode_ = mode;
    furtherDisplays_->Apply(mode);
}

// A new fade time or strength reaches the further displays in the mode they keep.
void TLumenToneKeeperFrame::KeepFurtherDisplaysGentle() {
    if (furtherMode_) {
        furtherMode_->strengthPercent = adaptationStrength_;
        furtherMode_->fadeMs = transitionMs_;
    }
    furtherDisplays_->SetGentleChanges(adaptationStrength_, transitionMs_);
}

int32_t TLumenToneKeeperFrame::SetBrightnessOf(size_t display, int value) {
    if (display == 0) {
        const TNotifyEvent change = BrightnessTrackBar->OnChange;
        BrightnessTrackBar->OnChange = nullptr;
        BrightnessTrackBar->SetPosition(value);
        BrightnessTrackBar->OnChange = change;
        return SendBrightness();
    }
    return furtherDisplays_->SetBrightnessOf(display - 1, value) ? 0 : -1;
}

std::vector<KeptDisplayStatus> TLumenToneKeeperFrame::KeptDisplays() const {
    std::vector<KeptDisplayStatus> displays;
    if (MonitorTable.selected < 0) return displays;
    KeptDisplayStatus first;
    first.identity = firstIdentity_;
    first.present = presence_.Present();
    first.reading = lastCompleteReading_;
    first.matrix = lastMatrixSent_;
    first.matrixSentAt = lastMatrixSentAt_;
    displays.push_back(std::move(first));
    for (const KeptDisplayStatus& further : furtherDisplays_->Statuses()) displays.push_back(further);
    return displays;
}

QString DisplayLabel(const KeptDisplayIdentity& identity) {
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
    identity.edid.assign(edid.data, edid.data + edid.length);
    return identity;
}
