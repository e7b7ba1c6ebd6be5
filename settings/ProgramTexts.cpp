/*
 * Keeps the English start values of the program-wide texts in one place, so that start-up and
 * ResetProgramTexts() fill the two globals from the same source.
 */
#include "ProgramTexts.h"

namespace {
std::array<QString, 6> InitialMessages() {
    return {QString(),
            QStringLiteral("Failed to find any of the supported Velk displays."),
            QStringLiteral("Can not connect to server. Please try again later."),
            QStringLiteral("You are using the latest version."),
            QStringLiteral("Exit"),
            QStringLiteral("Update is found")};
}
// Stands before CurrentHelpFileName, which copies it: globals of one source file are initialised
// in the order of their definitions.
const QString kInitialHelpFileName = QStringLiteral("Lumen_Tone_Keeper_UG-en.pdf");
}  // namespace

std::array<QString, 6> MessageTable = InitialMessages();
QString CurrentHelpFileName = kInitialHelpFileName;

void ResetProgramTexts() {
    MessageTable = InitialMessages();
    CurrentHelpFileName = kInitialHelpFileName;
}
