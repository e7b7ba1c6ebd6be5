#pragma once

#include <QString>

class IniFile;

// The texts that say a choice could not be saved, in one language; "%1"
// marks where the reason (the file and why) goes.
struct SettingsNoticeTexts {
    // At start-up: nothing chosen in this run will be kept.
    QString cannotBeSaved = QStringLiteral(
        "Your choices cannot be saved: %1. Lumen Tone Keeper goes on with the settings it could read; what you "
        "choose now holds until it ends.");
    QString colorModeNotSaved =
        QStringLiteral("The chosen color mode is applied, but it could not be saved for the next start. %1");
    // The language, start at login, the time of the update check.
    QString choiceNotSaved = QStringLiteral("Your choice is applied, but it could not be saved for the next start. %1");
};

// The texts of `language` in Language.ini, keys "Notice.SettingsCannotBeSaved",
// "Notice.ColorModeNotSaved" and "Notice.ChoiceNotSaved"; each missing key is
// taken from "English", then from the built-in English.
SettingsNoticeTexts ReadSettingsNoticeTexts(const IniFile& languageFile, const QString& language);
