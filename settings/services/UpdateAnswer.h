#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The version a server answer counts as when none can be read from it.
inline constexpr int32_t UnreadableRemoteVersion = 20120101;

// The fixed-position rule: the 8 characters from character 35 (counting from
// 1) of a memo line, read as a decimal whole number; UnreadableRemoteVersion
// when they are not one.
int32_t VersionAtFixedPosition(const QString& memoLine);

// The value of "VersionInfo" in the "CurrentUserSettings" section of the
// answer (names matched without regard to case, any line ending), read as a
// decimal whole number, or UnreadableRemoteVersion when the value is not
// one. Empty when the answer has no such line.
std::optional<int32_t> VersionInfoOfAnswer(const QString& answer);
