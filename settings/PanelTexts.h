#pragma once

#include <QString>

#include "DisplayAccess.h"

class IniFile;

// The panel's own texts beyond its components' captions, in one language:
// the fade time and strength controls, the boxes that say a choice could not
// be saved, the boxes of the help, the version line of the about text and
// why no display can be reached.
// "%1" marks where the number, the reason (the file and why), the path or
// the version goes.
struct PanelTexts {
    QString fadeLabel = QStringLiteral("Fade time:");
    QString fadeOff = QStringLiteral("Off");
    QString fadeSeconds = QStringLiteral("%1 s");
    QString strengthLabel = QStringLiteral("Adaptation strength:");
    QString strengthValue = QStringLiteral("%1 %");

    // At start-up: nothing chosen in this run will be kept.
    QString cannotBeSaved = QStringLiteral(
        "Your choices cannot be saved: %1. Lumen Tone Keeper goes on with the settings it could read; what you "
        "choose now holds until it ends.");
    QString colorModeNotSaved =
        QStringLiteral("The chosen color mode is applied, but it could not be saved for the next start. %1");
    // The language, start at login, the time of the update check.
    QString choiceNotSaved = QStringLiteral("Your choice is applied, but it could not be saved for the next start. %1");

    QString helpMissing = QStringLiteral("The user guide is missing. It was looked for here: %1");
    QString helpNoViewer = QStringLiteral(
        "No application on this desktop opens PDF files, so the user guide could not be shown. It is here: %1");
    QString aboutVersion = QStringLiteral("Version %1");

    // After "no Velk display found" when no display can be reached at all.
    QString noI2cDevices = QStringLiteral(
        "No I2C device (/dev/i2c-*) is present, so no display can be reached: the i2c-dev module is not loaded. "
        "Install the lumen-tone-keeper package, or run DriverSetup from the program folder as root; then log out "
        "and log in again.");
    QString i2cNotPermitted = QStringLiteral(
        "You may not open any I2C device (/dev/i2c-*), so no display can be reached. Install the lumen-tone-keeper "
        "package, or run DriverSetup from the program folder as root; then log out and log in again.");
};

// The texts of `language` in Language.ini, keys "Fade.*", "Strength.*",
// "Notice.SettingsCannotBeSaved", "Notice.ColorModeNotSaved",
// "Notice.ChoiceNotSaved", "Help.*", "About.*" and "DisplayAccess.*"; each
// missing key is taken from "English", then from the built-in English.
PanelTexts ReadPanelTexts(const IniFile& languageFile, const QString& language);

// What follows the message that no Velk display was found: a blank line and
// the cause with what to do when display access is the cause, else nothing.
QString DisplayAccessHint(const PanelTexts& texts, DisplayAccess access);
