// The EDID record's decoders and the EDID file reader on arbitrary bytes: a
// record exactly as large as the input, so any read past it is caught.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EdidFile.h"
#include "Edidclass.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

bool AllHex(const std::string& s) {
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

bool NoTrailingBlank(const std::string& s) { return s.empty() || static_cast<unsigned char>(s.back()) > 0x20; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t length = static_cast<int32_t>(size > 4096 ? 4096 : size);
    TEDID edid(length);
    if (length > 0) std::memcpy(edid.data, data, static_cast<size_t>(length));

    const std::string manufacturer = EdidManufacturer(edid);
    Require(manufacturer.size() == 3);
    for (char c : manufacturer) Require(c >= 0x40 && c <= 0x5F);
    const std::string product = EdidProductCode(edid);
    Require(product.size() == 4 && AllHex(product));
    const std::string name = EdidMonitorName(edid);
    Require(name.size() <= 13 && NoTrailingBlank(name));
    const std::string serial = EdidSerialNumber(edid);
    Require(serial.size() <= 13 && NoTrailingBlank(serial));

    std::vector<uint8_t> bytes;
    std::string error;
    const bool parsed = ParseEdidFile(std::string_view(reinterpret_cast<const char*>(data), size), bytes, error);
    Require(parsed ? bytes.size() >= EdidBlockSize : bytes.empty() && !error.empty());
    return 0;
}
