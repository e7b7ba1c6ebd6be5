#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The EDID bytes of a file's contents: raw binary, or hex text, either bare
// hex bytes (pairs of digits, spaces and line breaks anywhere between pairs)
// or a report whose EDID follows a line "edid-decode (hex):" (or, failing
// that, "EDID (hex):") and ends at the next line that is not hex.
// On failure `bytes` is left empty and `error` says why.
bool ParseEdidFile(std::string_view contents, std::vector<uint8_t>& bytes, std::string& error);

// Smallest EDID accepted: one 128-byte block.
constexpr size_t EdidBlockSize = 128;
