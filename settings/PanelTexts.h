#pragma once

#include <QString>

class IniFile;

// The panel's own texts beyond its components' captions, in one language:
// the fade time and strength controls, the boxes that say a choice could not
// be saved, the boxes of the help and the version line of the about text.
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
};

// The texts of `language` in Language.ini, keys "Fade.*", "Strength.*",
// "Notice.SettingsCannotBeSaved", "Notice.ColorModeNotSaved",
// "Notice.ChoiceNotSaved", "Help.*" and "About.*"; each missing key is taken
// from "English", then from the built-in English.
PanelTexts ReadPanelTexts(const IniFile& languageFile, const QString& language);
