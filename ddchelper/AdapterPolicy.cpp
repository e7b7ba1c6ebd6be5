#include "AdapterPolicy.h"

#include <array>
#include <cctype>

namespace {

struct AdapterRule {
    std::string_view namePrefix;  // compared without regard to case
    bool probe;
    std::string_view reason;
};

// By the start of the adapter's name; the first rule that matches holds.
// Adapters that are not display buses come first: some live on the graphics
// card itself, so the card's class alone must not admit them.
constexpr std::array kAdapterRules = {
    // Never probed.
    AdapterRule{
        "SMBus", false,
        "chipset SMBus: memory modules' SPD EEPROMs answer at 0x50, and DDR4 SPD pages switch on writes to 0x36/0x37"},
    AdapterRule{"AMDGPU SMU", false, "AMD GPU power-management firmware: a stray transfer can hang the card"},
    AdapterRule{"NVIDIA GPU I2C", false, "NVIDIA card's USB-C controller bus (UCSI), not the display's DDC"},
    AdapterRule{"smu", false, "PowerMac system management unit"},
    AdapterRule{"mac-io", false, "PowerMac I/O controller"},
    AdapterRule{"u4", false, "PowerMac U4 bridge"},
    AdapterRule{"soc:i2cdsi", false, "Raspberry Pi DSI panel bus: a panel controller, no DDC"},
    AdapterRule{"Synopsys DesignWare", false, "SoC I2C controller: touchpads, sensors, audio codecs"},
    AdapterRule{"i2c-stub", false, "kernel test stub"},
    // Display (DDC or DisplayPort AUX) buses of the graphics drivers.
    AdapterRule{"i915 gmbus", true, "Intel graphics DDC pins"},
    AdapterRule{"AUX ", true, "Intel DisplayPort AUX channel (DDC over AUX)"},
    AdapterRule{"DPDDC-", true, "Intel DisplayPort AUX channel, older kernels"},
    AdapterRule{"AMDGPU DM", true, "AMD display core DDC and AUX buses"},
    AdapterRule{"AMDGPU i2c", true, "AMD DDC buses without the display core"},
    AdapterRule{"Radeon", true, "Radeon DDC and AUX buses"},
    AdapterRule{"NVIDIA i2c adapter", true, "NVIDIA driver DDC buses"},
    AdapterRule{"nvkm-", true, "nouveau DDC and AUX buses"},
    AdapterRule{"DesignWare HDMI", true, "HDMI controller of many SoCs (dw-hdmi)"},
    AdapterRule{"ast i2c bit bus", true, "ASPEED server graphics DDC"},
};

constexpr uint32_t kDisplayControllerClass = 0x03;  // PCI base class
constexpr uint32_t kSmbusControllerClass = 0x0C05;  // PCI base class and subclass

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

}  // namespace

AdapterVerdict ClassifyAdapter(std::string_view name, std::optional<uint32_t> parentClass) {
    for (const AdapterRule& rule : kAdapterRules)
        if (StartsWithNoCase(name, rule.namePrefix)) return {rule.probe, rule.reason};
    if (parentClass && (*parentClass >> 8) == kSmbusControllerClass)
        return {false, "adapter of a PCI SMBus controller"};
    if (parentClass && (*parentClass >> 16) == kDisplayControllerClass)
        return {true, "unknown name, but an adapter of a graphics card"};
    return {false, "not known to be a display bus"};
}
