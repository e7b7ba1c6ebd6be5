#pragma once

#include <QString>

class IniFile;

// The texts of the tray tooltip and of the display notices in one language.
// "%1" marks where the value goes.
struct StatusTexts {
    QString automatic = QStringLiteral("Automatic");
    QString manual = QStringLiteral("Manual: %1");
    QString disabled = QStringLiteral("Disabled");
    QString display = QStringLiteral("Display: %1");
    QString noDisplay = QStringLiteral("Display: none");
    QString notAnswering = QStringLiteral("The display does not answer");
    QString sensorFault = QStringLiteral("Light sensor fault: its readings are incomplete");
    QString reading = QStringLiteral("Light (R G B W): %1");
    QString noReading = QStringLiteral("Light: no complete reading yet");
    QString matrixJustNow = QStringLiteral("Color sent less than a minute ago");
    QString matrixMinutesAgo = QStringLiteral("Color sent %1 min ago");
    QString matrixHoursAgo = QStringLiteral("Color sent %1 h ago");
    QString noMatrix = QStringLiteral("No color sent yet");
    QString displayLost = QStringLiteral("The display stopped answering. Its color stays as it was.");
    QString displayBack = QStringLiteral("The display answers again.");
    // With several displays kept, the notices name the one they speak of.
    QString namedDisplayLost = QStringLiteral("%1 stopped answering. Its color stays as it was.");
    QString namedDisplayBack = QStringLiteral("%1 answers again.");
    QString displayLeft = QStringLiteral("%1 was unplugged and is no longer kept.");
    // Once a day, when a display's writes reach the daily budget.
    QString writeBudgetReached = QStringLiteral(
        "The display has had today's budget of color writes: until tomorrow, new colors take effect at once instead "
        "of fading in, to spare its memory.");
    QString namedWriteBudgetReached = QStringLiteral(
        "%1 has had today's budget of color writes: until tomorrow, new colors take effect at once instead of fading "
        "in, to spare its memory.");
    // The window's list of the kept displays.
    QString keptDisplays = QStringLiteral("Displays kept:");
};

// The texts of `language` in Language.ini, keys "Status.*" and "Notice.*";
// each missing key is taken from "English", then from the built-in English.
StatusTexts ReadStatusTexts(const IniFile& languageFile, const QString& language);
