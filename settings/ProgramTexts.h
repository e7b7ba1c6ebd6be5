#pragma once

#include <QString>
#include <array>

// Program-wide texts, replaced by every localisation and read when shown:
// MessageTable entries 1..5 ([0] is unused) and the help document's name.
extern std::array<QString, 6> MessageTable;
extern QString CurrentHelpFileName;

// Written as "VersionInfo" and compared by the update check.
constexpr int ProgramVersionNumber = 20140915;

// Puts the English texts the program starts with back in place.
void ResetProgramTexts();
