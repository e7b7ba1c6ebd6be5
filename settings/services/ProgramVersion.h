#pragma once

#include <cstdint>

// The version this program reports as "VersionInfo" and compares with the
// update server's.
inline constexpr int32_t ProgramVersionNumber = 20140915;
